// The files the benchmarks and the start-up programs work on: the shipped character file when
// the source tree has one, otherwise a generated file of the same shape, and a progress file
// and grade selection as a learner's program folder holds them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace bench {

// Rows in the shipped character file.
inline constexpr int kShippedRows = 3488;

// A character file of kShippedRows lines in code page 949, CR LF, nine tab-separated fields of
// the lengths the shipped file has: number, grade (grades in blocks, easiest first), character,
// meaning-reading, reading, usage examples, radical, radical name, stroke count.
std::string generatedCharacterFile();

// The bytes of the character file the benchmarks use: the shipped one when it exists in the
// source tree, otherwise generatedCharacterFile(). `shipped` tells which.
std::string characterFileBytes(bool* shipped = nullptr);

// A progress file of 3500 rows: views and memorised marks spread over the table, about one row
// in three memorised.
std::string progressFileBytes();

// A grade selection with all eleven boxes checked.
std::string allGradesSelection();

// A notes page of about `bytes` bytes as the Windows rich-edit control writes it: code page 949
// under a Korean font table, each double-byte character as two \'hh escapes, paragraphs of
// `lineCharacters` characters (0: the page is one paragraph) of mixed Hangul, Hanja, digits and
// punctuation, with runs of font, size, bold and colour.
std::string notesPageRtf(std::size_t bytes, std::size_t lineCharacters = 70);

// Such a page of about `bytes` bytes in about `paragraphs` paragraphs.
std::string notesPageRtfOfParagraphs(std::size_t bytes, std::size_t paragraphs);

// A page of a line of text, a PNG picture (the bytes of a PNG file, shown at its size of
// width by height pixels, as the rich-edit control writes a pasted picture) and another line.
std::string picturePageRtf(const std::string& png, int width, int height);

// Lays out a program folder: Data/한자DB.txt, Data/경험치.txt and config.txt.
void prepareProgramFolder(const std::filesystem::path& folder);

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace bench
