#include "sample_data.h"

#include "platform/cp949.h"
#include "platform/files.h"
#include "platform/hex.h"
#include "store/names.h"
#include "store/tables.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace bench {
namespace {

// Code page 949 characters by index: the Hanja block of KS X 1001 (lead bytes CA to FD) and its
// Hangul block (lead bytes B0 to C8), 94 trail bytes each from A1.
std::string hanja(int i) {
    i %= 52 * 94;
    return {static_cast<char>(0xCA + i / 94), static_cast<char>(0xA1 + i % 94)};
}
std::string hangul(int i) {
    i %= 25 * 94;
    return {static_cast<char>(0xB0 + i / 94), static_cast<char>(0xA1 + i % 94)};
}

// Text of our own in code page 949.
std::string cp949(const std::string& utf8) {
    auto e = platform::encodeCp949(utf8);
    if (!e.ok) throw std::logic_error("not code page 949: " + utf8);
    return e.bytes;
}

// The grades in the order the file lists them, with the number of new characters each brings.
struct Grade {
    const char* caption;
    int rows;
};
const std::array<Grade, store::kGradeBoxCount> kGrades = {{
    {"8급", 50},
    {"7급", 100},
    {"6급", 150},
    {"5급", 200},
    {"준4급", 250},
    {"4급", 250},
    {"준3급", 500},
    {"3급", 317},
    {"2급", 300},
    {"2급인명", 226},
    {"1급", 1145},
}};

std::string gradeOfRow(int k) {
    int end = 0;
    for (const Grade& g : kGrades) {
        end += g.rows;
        if (k <= end) return cp949(g.caption);
    }
    return cp949(kGrades.back().caption);
}

} // namespace

std::string generatedCharacterFile() {
    std::string text;
    text.reserve(kShippedRows * 80);
    for (int k = 1; k <= kShippedRows; ++k) {
        // About 400 distinct readings, as Hanja have, so a reading search finds several rows.
        const std::string reading = hangul((k * 37) % 400);
        const std::string glyph = hanja(k - 1);
        std::string meaning;
        for (int s = 0; s < 1 + k % 3; ++s)
            meaning += hangul(400 + (k * 11 + s * 101) % 1900);
        meaning += ' ';
        meaning += reading;
        std::string example;
        for (int w = 0; w < 2 + k % 2; ++w) {
            if (w) example += ", ";
            example +=
                glyph + hanja(k * 7 + w * 13) + "(" + reading + hangul((k * 5 + w * 3) % 400) + ")";
        }
        const std::string radical = hanja((k * 13) % 214);
        const std::string radicalName = hangul(600 + k % 500) + hangul(900 + k % 300);
        const std::string strokes = std::to_string(1 + (k * 7) % 25);
        for (const std::string& f : {std::to_string(k), gradeOfRow(k), glyph, meaning, reading,
                                     example, radical, radicalName}) {
            text += f;
            text += '\t';
        }
        text += strokes;
        text += "\r\n";
    }
    return text;
}

std::string characterFileBytes(bool* shipped) {
    if (auto bytes = platform::readFile(TARVIK_SHIPPED_CHARACTER_FILE); bytes && !bytes->empty()) {
        if (shipped) *shipped = true;
        return *bytes;
    }
    if (shipped) *shipped = false;
    return generatedCharacterFile();
}

std::string progressFileBytes() {
    std::string text;
    for (int k = 1; k <= store::kRows; ++k) {
        if (k > 1) text += "\r\n";
        const int views = (k * 17) % 9;
        const int mark = k % 3 == 0 ? 1 : 0;
        text += std::to_string((k * 29) % 40) + '\t' + std::to_string(views) + '\t' +
                std::to_string(mark);
    }
    return text;
}

std::string allGradesSelection() {
    // "급수= " then the eleven states, each followed by a blank.
    std::string text = "급수= ";
    for (int g = 0; g < 11; ++g)
        text += "1 ";
    return cp949(text);
}

std::string notesPageRtf(std::size_t bytes, std::size_t lineCharacters) {
    // The header as the rich-edit control writes it: 돋움, 궁서체, 바탕체 and 굴림, four colours.
    std::string page = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1033\\deflangfe1042{\\fonttbl"
                       "{\\f0\\fnil\\fcharset129 \\'b5\\'b8\\'bf\\'f2;}"
                       "{\\f1\\fnil\\fcharset129 \\'b1\\'c3\\'bc\\'ad\\'c3\\'bc;}"
                       "{\\f2\\fnil\\fcharset129 \\'b9\\'d9\\'c5\\'c1\\'c3\\'bc;}"
                       "{\\f3\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}\r\n"
                       "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;"
                       "\\red0\\green128\\blue0;}\r\n"
                       "\\viewkind4\\uc1\\pard\\lang1042\\f0\\fs18 ";
    const auto escaped = [&page](const std::string& cp949) {
        for (unsigned char b : cp949) {
            page += "\\'";
            platform::appendHexByte(b, page);
        }
    };
    static const int sizes[] = {18, 20, 24, 28};
    unsigned state = 12345;
    const auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    int run = 0;
    int line = 0;
    while (page.size() < bytes) {
        // A run of 20 to 60 characters in one format.
        const int length = 20 + static_cast<int>(next(41));
        for (int i = 0; i < length; ++i) {
            const unsigned kind = next(10);
            if (kind < 6) {
                escaped(hangul(static_cast<int>(next(2350))));
            } else if (kind < 8) {
                escaped(hanja(static_cast<int>(next(4888))));
            } else if (kind == 8) {
                page += ' ';
            } else {
                page += "0123456789(),."[next(14)];
            }
            if (lineCharacters > 0 && ++line >= int(lineCharacters)) {
                page += "\\par\r\n";
                line = 0;
            }
        }
        ++run;
        // The next run's format: font, size, bold and colour, as the control writes a change.
        page += "\\cf" + std::to_string(run % 4) + (run % 3 == 0 ? "\\b" : "\\b0") + "\\f" +
                std::to_string(next(4)) + "\\fs" + std::to_string(sizes[next(4)]) + " ";
    }
    page += "\\par\r\n}\r\n";
    return page;
}

std::string notesPageRtfOfParagraphs(std::size_t bytes, std::size_t paragraphs) {
    // About 7.1 bytes a character (six in ten Hangul, two Hanja, each two escapes, the rest one
    // byte), half a byte more for the format changes, and six for each paragraph mark.
    const double perParagraph = double(bytes) / double(std::max<std::size_t>(paragraphs, 1));
    return notesPageRtf(bytes, std::max<std::size_t>(1, std::size_t((perParagraph - 6) / 7.6)));
}

std::string picturePageRtf(const std::string& png, int width, int height) {
    std::string page = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 "
                       "\\'b1\\'bc\\'b8\\'b2;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    const std::string line = cp949("그림 설명: 家 집 가");
    for (unsigned char b : line) {
        page += "\\'";
        platform::appendHexByte(b, page);
    }
    page += "\\par\r\n{\\*\\shppict{\\pict\\pngblip\\picw" + std::to_string(width) + "\\pich" +
            std::to_string(height) + "\\picwgoal" + std::to_string(width * 15) + "\\pichgoal" +
            std::to_string(height * 15) + "\r\n";
    for (std::size_t i = 0; i < png.size(); ++i) {
        if (i > 0 && i % 64 == 0) page += "\r\n";
        platform::appendHexByte(static_cast<unsigned char>(png[i]), page);
    }
    page += "}}\\par\r\n";
    for (unsigned char b : line) {
        page += "\\'";
        platform::appendHexByte(b, page);
    }
    page += "\\par\r\n}\r\n";
    return page;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void prepareProgramFolder(const std::filesystem::path& folder) {
    writeBytes(folder / "Data" / "한자DB.txt", characterFileBytes());
    writeBytes(folder / "Data" / "경험치.txt", progressFileBytes());
    writeBytes(folder / "config.txt", allGradesSelection());
}

ScratchFolder::ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = tmpl;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace bench
