#include "drill/study.h"

#include "store/numbers.h"

namespace drill {

using store::kRows;

std::string countLine(long listed, long memorised) {
    return store::renderCount(listed) + "字(" + store::renderCount(memorised) + "完)";
}

std::array<GradeRun, store::kGradeBoxCount> findGradeRuns(const store::전역변수& data,
                                                          const 메인& form) {
    std::array<GradeRun, store::kGradeBoxCount> runs{};
    const auto& boxes = form.급수;
    int previous = -1; // the box of the previous row's grade, -1 for none
    for (int j = 1; j <= kRows; ++j) {
        const std::string& grade = data.한자DB[j].grade();
        int g = previous;
        if (g < 0 || grade != boxes[static_cast<std::size_t>(g)].caption()) {
            g = -1;
            for (std::size_t k = 0; k < boxes.size() && g < 0; ++k)
                if (grade == boxes[k].caption()) g = static_cast<int>(k);
        }
        previous = g;
        if (g < 0) continue;
        GradeRun& run = runs[static_cast<std::size_t>(g)];
        if (run.first == 0)
            run = {j, 1}; // the first row of the grade
        else if (run.first + run.length == j)
            ++run.length; // its first run goes on; rows after a break are not counted
    }
    // A caption that an earlier box has too names the same rows.
    for (std::size_t k = 1; k < boxes.size(); ++k)
        for (std::size_t i = 0; i < k; ++i)
            if (boxes[k].caption() == boxes[i].caption()) {
                runs[k] = runs[i];
                break;
            }
    return runs;
}

namespace {

GradeProgress progressOf(const store::전역변수& data, const GradeRun& run) {
    // The marks add up as a signed 16-bit value, as the count line adds them.
    std::int16_t m = 0;
    for (int j = run.first; j < run.first + run.length; ++j)
        m = store::saturate16(long(m) + data.경험치[j].mark());
    return {run.length, m};
}

} // namespace

std::array<GradeProgress, store::kGradeBoxCount> gradeProgress(const store::전역변수& data,
                                                               const 메인& form) {
    const auto runs = findGradeRuns(data, form);
    std::array<GradeProgress, store::kGradeBoxCount> progress{};
    for (std::size_t g = 0; g < runs.size(); ++g)
        progress[g] = progressOf(data, runs[g]);
    return progress;
}

std::string progressText(std::string_view grade, const GradeProgress& p) {
    std::string text(grade);
    text += ": " + std::to_string(p.listed) + "字 중 " + std::to_string(p.memorised) + "字 암기";
    return text;
}

Study::Study(store::전역변수& data, 메인& form, platform::RandomSource& random,
             platform::DialogHost& dialogs)
    : data_(data), form_(form), random_(random), dialogs_(dialogs) {
    for (auto& box : form_.급수)
        box.onClick = [this] { Apply급수(); };
    form_.완료체크.onClick = [this] { on완료체크(); };
}

Study::Listing Study::buildList() {
    const auto runs = findGradeRuns(data_, form_);
    long n = 1;
    // The sum is a signed 16-bit value like the marks it adds: a progress file holding marks
    // other than 0 and 1 saturates it rather than overflowing.
    std::int16_t m = 0;
    for (int g = 1; g <= store::kGradeBoxCount; ++g) {
        if (form_.box(g).value() != 1) continue;
        const GradeRun& run = runs[static_cast<std::size_t>(g - 1)];
        for (int j = run.first; j < run.first + run.length; ++j) {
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
    describeGrades(runs);
    return {n - 1, m};
}

void Study::showGradeProgress() {
    describeGrades(findGradeRuns(data_, form_));
}

void Study::describeGrades(const std::array<GradeRun, store::kGradeBoxCount>& runs) {
    for (std::size_t g = 0; g < runs.size(); ++g)
        form_.급수[g].setDescription(
            progressText(form_.급수[g].caption(), progressOf(data_, runs[g])));
}

void Study::Count완료() {
    buildList();
}

void Study::Apply급수() {
    clearForNextCharacter(form_);
    form_.완료체크.setValue(0);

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

void Study::on완료체크() {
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
