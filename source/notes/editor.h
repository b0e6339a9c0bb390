// Viewing and editing notes pages: the details, edit/save, cancel, font and colour buttons.
#pragma once

#include "drill/form.h"
#include "platform/dialogs.h"
#include "platform/rich_text_box.h"
#include "store/paths.h"
#include "store/tables.h"

namespace notes {

inline constexpr const char* kColorTitle = "글자색 변경";

class Editor {
public:
    // Wires 편집, 취소버튼, 상세버튼, 폰트색 and 폰트설정 to their handling. `box` is the
    // form's 메뉴얼박스, whose document the pages are read into and written from.
    Editor(store::전역변수& data, drill::메인& form, platform::QtRichTextBox& box,
           const store::AppPaths& paths, platform::DialogHost& dialogs);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    void on편집();
    void on취소버튼();
    void on상세버튼();
    void on폰트색();
    void on폰트설정();

    bool editing() const;
    platform::CommonDialog& cd1() { return cd1_; }

private:
    void showEditing();

    store::전역변수& data_;
    drill::메인& form_;
    platform::QtRichTextBox& box_;
    const store::AppPaths& paths_;
    platform::DialogHost& dialogs_;
    platform::CommonDialog cd1_;
};

} // namespace notes
