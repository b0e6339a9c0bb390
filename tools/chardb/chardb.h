// Builds the character file (Data/한자DB.txt) from the grade list and libhangul's Hanja
// dictionary: one code page 949 line per character, nine tab-separated fields, CR LF.
#pragma once

#include "store/names.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace chardb {

// The eleven grade captions, easiest first (the grade boxes' order reversed); a grade's index in
// this list is its rank.
inline constexpr std::array<std::string_view, store::kGradeBoxCount> kGrades = [] {
    std::array<std::string_view, store::kGradeBoxCount> easiestFirst{};
    for (std::size_t k = 0; k < easiestFirst.size(); ++k)
        easiestFirst[k] = store::kGradeCaptions[easiestFirst.size() - 1 - k];
    return easiestFirst;
}();

// Rank of a caption in kGrades, or -1.
int gradeRank(std::string_view caption);

// Input that cannot become a correct character file. The message names the file's line, row or
// character at fault.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of the grade list (hanja-grades.tsv), texts in UTF-8.
struct GradeRow {
    int line = 0;              // line number in the grade list
    int grade = 0;             // rank in kGrades
    std::string character;     // the character as a unified ideograph
    std::string form;          // the form code page 949 holds; empty when there is none
    std::string reading;       // representative reading
    std::string strokes;       // stroke count, decimal digits
    std::string radical;       // radical as a unified ideograph
    std::string radicalNumber; // Kangxi radical number, decimal digits
    std::string gloss;         // representative meaning-reading
};

// Reads the grade list: UTF-8, lines ending in LF (a CR before it is dropped), lines starting
// with '#' and empty lines skipped, eleven tab-separated columns. Throws DataError for a line
// with another number of columns, an unknown grade, a character or form that is not exactly
// one character, an empty reading or meaning-reading, a stroke count or radical number that is
// not a positive number, or a form that occurs twice.
std::vector<GradeRow> parseGradeList(std::string_view text);

// The readings a meaning-reading names, in its order, each once: the last syllable of every
// comma-separated part, ignoring a trailing bracketed hint ("그을 획(劃)" gives 획) and commas
// inside brackets ("신[履, 鞋] 화" is one part). `reading` is put first when it is missing.
std::vector<char32_t> readingsOf(std::string_view gloss, std::string_view reading);

// A syllable as the initial-sound rule writes it at the start of a word: ㄹ before ㅑ ㅕ ㅖ ㅛ
// ㅠ ㅣ and ㄴ before them become ㅇ (량 → 양, 녀 → 여), ㄹ before other vowels becomes ㄴ
// (락 → 낙). Other syllables come back unchanged.
char32_t initialSoundForm(char32_t syllable);

// One dictionary word chosen as a usage example.
struct Example {
    std::string hanja;  // as the dictionary spells it, code point for code point
    std::string hangul; // its reading
    bool operator==(const Example&) const = default;
};

// The width in pixels a text takes on the window's meaning-reading and usage-example labels,
// and the width of each label. The tool measures with the window's font; tests use stand-ins.
struct LineWidths {
    std::function<double(const std::string& text)> measure;
    double examples = 0; // 사용예
    double meaning = 0;  // 훈음
};

// How the build went, for the tool's report.
struct Summary {
    int rows = 0;                                // rows written
    std::vector<const GradeRow*> leftOut;        // characters without a code page 949 form
    std::map<int, int> rowsByExampleCount;       // number of examples -> rows
    std::vector<int> rowsWithoutExamples;        // row numbers
    std::size_t examples = 0;                    // usage examples written
    std::size_t examplesFirstOfReading = 0;      // of them, the first word of their reading
    int rowsShortened = 0;                       // rows whose examples the line width changed
    int rowsShortenedToFewer = 0;                // of them, rows left with fewer examples
    double widestExamples = 0;                   // pixels, the widest usage-example line
    int widestExamplesRow = 0;                   // its row
    double widestMeaning = 0;                    // pixels, the widest meaning-reading line
    int widestMeaningRow = 0;                    // its row
    std::size_t dictionaryLines = 0;             // word lines read
    std::size_t malformedLines = 0;              // lines without reading:hanja:meaning
    std::size_t candidateWords = 0;              // words that could serve as examples
    std::size_t wordsNotInCp949 = 0;             // all-Hanja words that code page 949 cannot hold
    std::size_t wordsWithCompatibilityForms = 0; // words spelled with U+F900..U+FA0B
    std::size_t insultsLeftOut = 0;              // dictionary lines of kInsults
};

// Words that are insults in today's Korean, never offered as a usage example however common
// the dictionary says they are: a learner should not meet 病身 as the word for 病.
extern const std::array<std::string_view, 18> kInsults;

// The usage-example chooser over libhangul's hanja.txt ("reading:hanja:meaning" lines).
class Dictionary {
public:
    // Reads the dictionary and prepares the words that can serve as examples for the
    // characters of `rows`.
    Dictionary(std::string_view text, const std::vector<GradeRow>& rows);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // Up to three examples for `row`, best first, that together fit the line: `fits` is asked
    // about the usage-example field with each word that would be added, and a word for which it
    // says no is passed over for the next one (no `fits`: no limit). A word qualifies when it has
    // two to four characters, all Hanja, with a Hangul reading of one syllable per character,
    // all in code page 949; when it holds the row's form (same code point); when the syllable
    // under that character, and under every other character of the list, is one of that
    // character's readings, as written or in its initial-sound form; and when it is not one of
    // kInsults. Ranked by: other characters of the row's grade or easier first (the harder the
    // hardest one, the later), then shorter words, then words that come first among the words
    // of their reading in the dictionary, which lists the commonest first (社交 before 四敎;
    // nearly every word of three or four characters is the only one of its reading, so this
    // comes after the length), then readings that follow the initial-sound rule, then words
    // that recur more in longer dictionary words, then dictionary order. Each reading of the
    // row gets its best word before a reading gets a second one.
    std::vector<Example>
    examplesFor(const GradeRow& row,
                const std::function<bool(const std::string& field)>& fits = {}) const;

    // True when the dictionary lists `example` first among the words of its reading.
    bool isFirstOfReading(const Example& example) const;

    void addCounts(Summary& summary) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The usage-example field: "家族(가족), 家庭(가정)".
std::string exampleField(const std::vector<Example>& examples);

// The character file's bytes: a line per row with a code page 949 form, grades in kGrades
// order (the list's order inside a grade), every line ending in CR LF; the usage examples of a
// row are those that fit `widths.examples`. Throws DataError naming the row and field when a
// text cannot be written in code page 949 or a meaning-reading is wider than `widths.meaning`.
std::string buildCharacterFile(const std::vector<GradeRow>& rows, const Dictionary& dictionary,
                               const LineWidths& widths, Summary& summary);

} // namespace chardb
