// The program's driver: start-up, the drill controls, and shut-down. It works on the elements
// only (no widget), so all of it runs in a test without a window.
#pragma once

#include "drill/form.h"
#include "drill/search.h"
#include "drill/study.h"
#include "notes/editor.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform/rich_text_box.h"
#include "store/paths.h"
#include "store/tables.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window {

inline constexpr const char* kResetQuestion =
    "정말 선택된 급수의 글자 '암기완료' 여부를 초기화 하시겠습니까?";
inline constexpr const char* kResetTitle = "확인";

class Driver {
public:
    Driver(store::AppPaths paths, platform::RandomSource& random, platform::DialogHost& dialogs);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Start-up: the state values, then the character file, the progress file and the grade
    // selection, each only when it can be opened. Loading the grade selection runs Apply급수 once
    // per box it changes.
    void Load();

    // Shut-down: shows the notice, disables input, then saves the grade selection and the
    // progress file. Runs once; later calls do nothing. A save that fails is told to the
    // learner, naming the file; the old file stays as it was.
    void Unload();
    bool unloaded() const { return unloaded_; }

    // What the window does for the shut-down notice: paint at once, and stop all input.
    std::function<void()> repaintNow;
    std::function<void(bool)> setInputEnabled;

    store::전역변수& data() { return *data_; }
    drill::메인& form() { return form_; }
    platform::QtRichTextBox& notesBox() { return notesBox_; }
    drill::Study& study() { return study_; }
    notes::Editor& editor() { return editor_; }
    const store::AppPaths& paths() const { return paths_; }

    void on다음글자();
    void on완료초기화();
    void on훈음보기();
    void on한글자Change();

private:
    store::AppPaths paths_;
    platform::DialogHost& dialogs_;
    std::unique_ptr<store::전역변수> data_;
    platform::QtRichTextBox notesBox_; // the form's 메뉴얼박스
    drill::메인 form_;
    drill::Study study_;
    drill::Search search_;
    notes::Editor editor_;
    bool unloaded_ = false;
};

} // namespace window
