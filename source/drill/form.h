// The elements of the main window 메인, as the program's logic sees them. The window binds a
// widget to each; the drill and notes logic read and write only these objects.
#pragma once

#include "platform/elements.h"
#include "platform/rich_text_box.h"
#include "store/data_files.h"

#include <array>
#include <string>

namespace drill {

// The captions of the grade boxes, box 1 first; a caption is the grade key of field 2.
inline constexpr std::array<const char*, 11> kGradeCaptions = {
    "1급", "2급인명", "2급", "3급", "준3급", "4급", "준4급", "5급", "6급", "7급", "8급"};

struct 메인 {
    메인();

    // Grade boxes 1 to 11 (index 0 is box 1) and the study display.
    std::array<platform::CheckBox, 11> 급수;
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
    platform::RichTextBox 메뉴얼박스;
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

} // namespace drill
