// The elements of the main window 메인, as the program's logic sees them. The window binds a
// widget to each; the drill and notes logic read and write only these objects.
#pragma once

#include "platform/color.h"
#include "platform/elements.h"
#include "store/data_files.h"
#include "store/names.h"

#include <array>
#include <string>

namespace drill {

struct 메인 {
    // The notes box is the platform's (a document box in the program, a plain one in tests).
    explicit 메인(platform::RichTextBox& notesBox);

    // Grade boxes 1 to 11 (index 0 is box 1; captions store::kGradeCaptions) and the study display.
    std::array<platform::CheckBox, store::kGradeBoxCount> 급수;
    platform::Label 글자수;   // count line
    platform::Label 한글자;   // the character, large
    platform::Label 소한글자; // the character, small
    platform::Label 급수라벨; // its grade
    platform::Label 훈음;     // meaning-reading line
    platform::Label 사용예;   // usage-example line
    platform::Button 다음글자;
    platform::CheckBox 완료체크;
    platform::Button 완료초기화;
    platform::Button 훈음보기;

    // Notes.
    platform::RichTextBox& 메뉴얼박스;
    platform::Button 편집;
    platform::Button 취소버튼;
    platform::Button 상세버튼;
    platform::Button 폰트설정;
    platform::Button 폰트색;

    // Character search.
    platform::TextBox 검색음;
    platform::Button 검색;
    platform::TextBox 획수;
    platform::Button 획수검색;

    // The shutdown notice: the frame Frame4 with the label Label2, hidden until shut-down.
    platform::Element Frame4;
    platform::Label Label2;

    // Box g (1 to 11).
    platform::CheckBox& box(int g) { return 급수.at(static_cast<std::size_t>(g - 1)); }
    store::GradeBoxes gradeBoxes();
};

// The two states of the notes controls. The caption of 편집 is the only record of the state.
struct NotesLook {
    const char* caption;  // of 편집
    platform::Rgb button; // background of 편집
    platform::Rgb box;    // background of 메뉴얼박스
    bool readOnly;        // of 메뉴얼박스
    bool cancelShown;     // 취소버튼
};
// Viewing, the resting notes view: nothing being edited, the box grey and read-only.
inline constexpr NotesLook kViewing{
    "편집", platform::system_color::activeBorder, {239, 239, 239}, true, false};
// Editing: the box white and editable, 편집 offers to save.
inline constexpr NotesLook kEditing{"저장", {255, 192, 255}, {255, 255, 255}, false, true};
// The colour of new text when editing begins.
inline constexpr platform::Rgb kNewTextColor{0, 0, 0};

// Gives the notes controls one of the two looks.
void showNotes(메인& form, const NotesLook& look);
// True while the caption of 편집 says a page is being edited.
bool isEditing(const 메인& form);

// How both a new list and a new draw begin: the notes box emptied, the notes controls at rest
// (any editing ends without saving), the meaning-reading and usage-example lines hidden.
void clearForNextCharacter(메인& form);

} // namespace drill
