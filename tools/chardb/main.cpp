// chardb: writes the character file from the grade list and libhangul's Hanja dictionary.
//
//   chardb --grades hanja-grades.tsv --dictionary hanja.txt --output Data/한자DB.txt
//
// The same inputs always give the same bytes. Nothing is written when any text cannot be put
// into code page 949 or an input is not what it should be; the old file stays as it was.
#include "chardb.h"

#include "platform/files.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kGradeListLimit = 16u << 20;  // the list is about 200 KiB
constexpr std::size_t kDictionaryLimit = 64u << 20; // hanja.txt is about 6 MiB

int usage() {
    std::cerr << "usage: chardb --grades FILE --dictionary FILE --output FILE\n";
    return 2;
}

std::optional<std::string> readInput(const std::string& path, std::size_t limit, const char* what) {
    auto bytes = platform::readFile(path, limit + 1);
    if (!bytes) {
        std::cerr << "chardb: cannot read the " << what << " " << path << "\n";
        return std::nullopt;
    }
    if (bytes->size() > limit) {
        std::cerr << "chardb: the " << what << " " << path << " is larger than " << (limit >> 20)
                  << " MiB\n";
        return std::nullopt;
    }
    return bytes;
}

void report(const chardb::Summary& s, const std::string& output) {
    std::cout << "chardb: wrote " << s.rows << " rows to " << output << "\n";
    std::cout << "  left out (no code page 949 form):";
    for (const chardb::GradeRow* row : s.leftOut)
        std::cout << " " << row->character << "(" << chardb::kGrades[row->grade] << ")";
    std::cout << "\n  dictionary: " << s.dictionaryLines << " words, " << s.malformedLines
              << " malformed lines skipped, " << s.wordsNotInCp949
              << " all-Hanja words outside code page 949, " << s.wordsWithCompatibilityForms
              << " spelled with compatibility ideographs, " << s.candidateWords
              << " usable as examples\n";
    std::cout << "  rows by number of examples:";
    for (auto [count, rows] : s.rowsByExampleCount)
        std::cout << " " << count << ":" << rows;
    std::cout << "\n  rows without examples:";
    for (int r : s.rowsWithoutExamples)
        std::cout << " " << r;
    std::cout << "\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string grades, dictionary, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* target = arg == "--grades"       ? &grades
                              : arg == "--dictionary" ? &dictionary
                              : arg == "--output"     ? &output
                                                      : nullptr;
        if (!target || i + 1 >= argc) return usage();
        *target = argv[++i];
    }
    if (grades.empty() || dictionary.empty() || output.empty()) return usage();

    const auto gradeText = readInput(grades, kGradeListLimit, "grade list");
    if (!gradeText) return 1;
    const auto dictionaryText = readInput(dictionary, kDictionaryLimit, "dictionary");
    if (!dictionaryText) {
        std::cerr << "chardb: the dictionary comes with the Debian package libhangul-data\n";
        return 1;
    }
    try {
        const std::vector<chardb::GradeRow> rows = chardb::parseGradeList(*gradeText);
        const chardb::Dictionary dict(*dictionaryText, rows);
        chardb::Summary summary;
        const std::string bytes = chardb::buildCharacterFile(rows, dict, summary);
        if (summary.candidateWords == 0) {
            std::cerr << "chardb: " << dictionary
                      << " holds no word that can serve as a usage example; it is not "
                         "libhangul's hanja.txt. Nothing written\n";
            return 1;
        }
        const platform::WriteResult written = platform::writeFileAtomically(output, bytes);
        if (!written) {
            std::cerr << "chardb: cannot write " << output << ": " << written.error << "\n";
            return 1;
        }
        report(summary, output);
    } catch (const chardb::DataError& e) {
        std::cerr << "chardb: " << e.what() << "; nothing written\n";
        return 1;
    }
    return 0;
}
