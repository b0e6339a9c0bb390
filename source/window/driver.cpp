#include "window/driver.h"

#include "store/data_files.h"

namespace window {

Driver::Driver(store::AppPaths paths, platform::RandomSource& random, platform::DialogHost& dialogs)
    : paths_(std::move(paths)), dialogs_(dialogs), data_(std::make_unique<store::전역변수>()),
      form_(notesBox_), study_(*data_, form_, random, dialogs), search_(*data_, form_),
      editor_(*data_, form_, notesBox_, paths_, dialogs) {
    form_.다음글자.onClick = [this] { on다음글자(); };
    form_.완료초기화.onClick = [this] { on완료초기화(); };
    form_.훈음보기.onClick = [this] { on훈음보기(); };
    form_.한글자.onChange = [this] { on한글자Change(); };
}

void Driver::Load() {
    store::전역변수& d = *data_;
    d.현재번호.setInteger(0);
    d.초기화모드 = 0;
    d.현재글자.clear();
    if (store::find_update(paths_.characterFile()) == 0)
        store::loadCharacterFile(d, paths_.characterFile());
    if (store::find_update(paths_.progressFile()) == 0)
        store::loadProgress(d, paths_.progressFile());
    if (store::find_update(paths_.gradeSelectionFile()) == 0)
        store::loadGradeSelection(form_.gradeBoxes(), paths_.gradeSelectionFile());
}

void Driver::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    form_.Frame4.setVisible(true);
    if (repaintNow) repaintNow();
    if (setInputEnabled) setInputEnabled(false);

    // Both files are written whatever happens to the other; each failure is told.
    const auto grades = store::saveGradeSelection(form_.gradeBoxes(), paths_.gradeSelectionFile());
    const auto progress = store::saveProgress(*data_, paths_.progressFile());
    for (const platform::WriteResult* r : {&grades, &progress}) {
        if (!r->ok)
            dialogs_.showError("저장 실패", "학습 기록을 저장하지 못했습니다.\n" + r->error);
    }
}

void Driver::on다음글자() {
    drill::clearForNextCharacter(form_);
    study_.Pick글자(data_->출제수);
    form_.완료체크.setValue(0);
}

void Driver::on완료초기화() {
    if (!dialogs_.askYesNo(kResetQuestion, kResetTitle)) return;
    data_->초기화모드 = 1;
    study_.Apply급수();
    data_->초기화모드 = 0;
    study_.Apply급수();
}

void Driver::on훈음보기() {
    if (data_->현재글자.empty()) return;
    form_.훈음.setVisible(true);
    form_.사용예.setVisible(true);
}

void Driver::on한글자Change() {
    form_.상세버튼.setBackground(platform::system_color::activeBorder);
    const std::string& shown = form_.한글자.text();
    if (shown.empty()) {
        form_.훈음보기.setEnabled(false);
        form_.상세버튼.setEnabled(false);
        return;
    }
    form_.훈음보기.setEnabled(true);
    if (store::hasNotesPage(paths_, shown)) {
        form_.상세버튼.setBackground({128, 255, 128});
        form_.상세버튼.setEnabled(true);
    } else {
        form_.상세버튼.setEnabled(false);
    }
}

} // namespace window
