#include "drill/study.h"

#include "store/numbers.h"

namespace drill {

using store::kRows;

std::string countLine(long listed, long memorised) {
    return store::renderCount(listed) + "字(" + store::renderCount(memorised) + "完)";
}

RowRun gradeRun(const store::전역변수& data, std::string_view grade) {
    int j = 1;
    while (j <= kRows && data.한자DB[j].grade() != grade)
        ++j;
    RowRun run{j, j - 1};
    while (run.last < kRows && data.한자DB[run.last + 1].grade() == grade)
        ++run.last;
    return run;
}

Study::Study(store::전역변수& data, 메인& form, platform::RandomSource& random,
             platform::DialogHost& dialogs)
    : data_(data), form_(form), random_(random), dialogs_(dialogs) {
    for (auto& box : form_.급수)
        box.onClick = [this] { Apply급수(); };
    form_.완료체크.onClick = [this] { on완료체크(); };
}

Study::Listing Study::buildList() {
    long n = 1;
    // The sum is a signed 16-bit value like the marks it adds: a progress file holding marks
    // other than 0 and 1 saturates it rather than overflowing.
    std::int16_t m = 0;
    for (int g = 1; g <= store::kGradeBoxCount; ++g) {
        platform::CheckBox& box = form_.box(g);
        if (box.value() != 1) continue;
        const RowRun run = gradeRun(data_, box.caption());
        for (int j = run.first; j <= run.last; ++j) {
            // The list can hold no more than the table; with every row listed once, n stays
            // within it, but a grade named twice must not run past the end.
            if (n > kRows) break;
            // Field 1 names the row; one that cannot name a row falls back to the row itself.
            const long number = store::readNumber(data_.한자DB[j].number());
            data_.출제목록[n] = static_cast<std::int16_t>(store::isRow(number) ? number : j);
            ++n;
            m = store::saturate16(long(m) + data_.경험치[j].mark());
            if (data_.초기화모드 == 1) data_.경험치[j].mark() = 0;
        }
    }
    form_.글자수.setText(countLine(n - 1, m));
    return {n - 1, m};
}

void Study::Count완료() {
    buildList();
}

void Study::Apply급수() {
    clearForNextCharacter(form_);
    clearMemorisedBox();

    const Listing listing = buildList();
    data_.출제수 = static_cast<std::int16_t>(listing.listed);

    if (listing.listed == 0) {
        form_.글자수.setText({});
        form_.한글자.setText({});
        form_.소한글자.setText({});
        form_.급수라벨.setText({});
        form_.다음글자.setEnabled(false);
        form_.완료체크.setEnabled(false);
        return;
    }
    form_.다음글자.setEnabled(true);
    form_.완료체크.setEnabled(true);
    Pick글자(data_.출제수);
}

void Study::Pick글자(int c) {
    if (c < 1) return;
    if (c > kRows) c = kRows;
    long pick = 1;
    bool found = false;
    for (int attempt = 0; attempt < kRows && !found; ++attempt) {
        const double u = random_.next();
        pick = static_cast<long>(c * u) + 1;
        if (pick > c) pick = c; // u is below 1, but guard the product's rounding
        const long r = data_.출제목록[pick];
        found = store::isRow(r) && data_.경험치[r].mark() == 0;
    }
    if (!found) dialogs_.showMessage(kCongratulation);

    const long r = data_.출제목록[pick];
    if (!store::isRow(r)) return; // a list entry is always a row; never index outside
    const store::CharacterRow& row = data_.한자DB[r];
    data_.현재번호.setText(row.number());
    data_.현재글자 = row.glyph();
    form_.급수라벨.setText(row.grade());
    form_.훈음.setText(row.meaning());
    form_.사용예.setText(row.example());
    form_.한글자.setText(data_.현재글자);
    form_.소한글자.setText(data_.현재글자);
}

void Study::clearMemorisedBox() {
    clearingBox_ = true;
    form_.완료체크.setValue(0);
    clearingBox_ = false;
}

void Study::on완료체크() {
    if (clearingBox_) return;
    const long r = data_.현재번호.numeric();
    if (r <= 0) return;
    const int state = form_.완료체크.value();
    if (state != 0 && state != 1) return;
    // A field 1 that names no row cannot be marked: nothing outside the table is touched.
    if (!store::isRow(r)) return;
    data_.경험치[r].mark() = static_cast<std::int16_t>(state);
    Count완료();
}

} // namespace drill
