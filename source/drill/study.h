// The study list, the count line and the random draw.
#pragma once

#include "drill/form.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "store/tables.h"

#include <array>
#include <string>
#include <string_view>

namespace drill {

inline constexpr const char* kCongratulation = "祝賀! 해당 급수의 글자를 모두 완료하였습니다 !";

// The count line: " 120字( 15完)".
std::string countLine(long listed, long memorised);

// Where a grade box's characters are: the first unbroken run of rows of 한자DB whose grade is
// the box's caption. `first` is 0 when no row has that grade.
struct GradeRun {
    int first = 0;
    int length = 0;
};
// The runs of grade boxes 1 to 11 (index 0 is box 1), found in one pass over the table.
std::array<GradeRun, store::kGradeBoxCount> findGradeRuns(const store::전역변수& data,
                                                          const 메인& form);

// How far the learner is in one grade, counted as the count line counts a list of that grade
// alone: the characters of its run, and the sum of their marks.
struct GradeProgress {
    long listed = 0;
    long memorised = 0;
};
std::array<GradeProgress, store::kGradeBoxCount> gradeProgress(const store::전역변수& data,
                                                               const 메인& form);
// A grade box's description: "8급: 50字 중 32字 암기".
std::string progressText(std::string_view grade, const GradeProgress& progress);

class Study {
public:
    // Wires the grade boxes' click handling to Apply급수 and the memorised box's to its own.
    Study(store::전역변수& data, 메인& form, platform::RandomSource& random,
          platform::DialogHost& dialogs);
    Study(const Study&) = delete;
    Study& operator=(const Study&) = delete;

    // The grade boxes changed: rebuild the list and draw.
    void Apply급수();
    // Recount after a memorised mark changed (the list building alone).
    void Count완료();
    // Draw a character not yet memorised among list positions 1 to c and show it.
    void Pick글자(int c);

    // The memorised box was clicked (by the learner or by a state change in code).
    void on완료체크();

    // Gives each grade box its grade's progress as its description (progressText).
    void showGradeProgress();

private:
    struct Listing {
        long listed = 0;
        long memorised = 0;
    };
    // The list of the checked grades and its count line; also refreshes every grade box's
    // description, since each list building follows a change of the marks or of the grades.
    Listing buildList();
    void describeGrades(const std::array<GradeRun, store::kGradeBoxCount>& runs);

    store::전역변수& data_;
    메인& form_;
    platform::RandomSource& random_;
    platform::DialogHost& dialogs_;
};

} // namespace drill
