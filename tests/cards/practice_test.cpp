// The writing-practice sheets, rendered with poppler: every step of a stroke-order strip has
// ink, the new stroke in red and the strokes before it in black; every practice box has its
// centre guides, the first ones the character in light grey; a character without stroke-order
// data keeps its row without a strip; the fonts are embedded, the strokes in one font of the
// document's own; and the command writes them.
#include "cards/practice.h"

#include "cards_support.h"
#include "fonts/fonts.h"
#include "store/data_files.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace cards_testing;

namespace {

const fs::path kShippedStrokes = TARVIK_SHIPPED_STROKE_FILE;
constexpr int kDpi = 150;

// A colour page image as pdftoppm writes it (binary PPM).
struct Image : PageImage {
    struct Rgb {
        int r, g, b;
    };
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
                static_cast<unsigned char>(pixels[i + 2])};
    }
};

Image readPpm(const fs::path& file) {
    return {readPageImage(file, "P6", 3)};
}

// What a rectangle (in points) of a page holds, a little in from its edges.
struct Ink {
    int black = 0; // dark and grey-less: strokes drawn
    int red = 0;   // the new stroke
    int light = 0; // light grey: the character to trace, the guides
};
Ink inkIn(const Image& img, const QRectF& points, double insetPoints) {
    const double s = kDpi / 72.0;
    const QRectF r = points.adjusted(insetPoints, insetPoints, -insetPoints, -insetPoints);
    Ink ink;
    for (int y = int(r.top() * s); y < int(r.bottom() * s) && y < img.height; ++y)
        for (int x = int(r.left() * s); x < int(r.right() * s) && x < img.width; ++x) {
            const Image::Rgb c = img.at(x, y);
            if (c.r - c.g > 80 && c.r - c.b > 80)
                ++ink.red;
            else if (c.r < 90 && c.g < 90 && c.b < 90)
                ++ink.black;
            else if (c.r < 245 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12)
                ++ink.light;
        }
    return ink;
}

// Data/획순.txt of a program folder: the shipped lines of the given characters.
void writeStrokes(const ProgramFolder& folder, const std::vector<std::string>& glyphs) {
    strokes::StrokeFile shipped(kShippedStrokes);
    std::string text = "# strokes\n";
    for (const std::string& g : glyphs) {
        const auto r = shipped.find(g);
        ASSERT_EQ(r.found, strokes::StrokeFile::Found::Yes) << g;
        text += strokes::formatCharacterLine(r.character) + "\n";
    }
    writeBytes(folder.data() / store::kStrokeFileName, text);
}

class PracticeSheets : public testing::Test {
protected:
    static void SetUpTestSuite() { fonts::installFontSubstitutions(); }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(TARVIK_PDFTOPPM)) << "scripts/setup.sh installs poppler-utils";
    }
    TempFolder out;
};

TEST_F(PracticeSheets, EveryStepAndBoxHasItsInk) {
    // 敎 has no stroke order of its own (the data holds 教); 龜 needs two lines of steps.
    const std::vector<std::string> glyphs = {"一", "木", "敎", "龜", "人"};
    ProgramFolder folder(numberedRows(glyphs));
    writeStrokes(folder, {"一", "木", "龜", "人"});
    auto data = std::make_unique<store::전역변수>();
    store::loadCharacterFile(*data, folder.data() / store::kCharacterFileName);
    const std::vector<cards::Card> cards = cards::selectCards(*data, {"8급"}, false);
    ASSERT_EQ(cards.size(), glyphs.size());

    cards::CardFaces faces = cards::windowFaces();
    strokes::StrokeFile strokeFile(folder.data() / store::kStrokeFileName);
    const cards::PracticeOutput sheets =
        cards::renderPractice(cards, cards::Paper::A4, faces, strokeFile);
    ASSERT_FALSE(sheets.bytes.isEmpty());
    ASSERT_EQ(sheets.rows.size(), glyphs.size()) << "every character keeps its row";
    EXPECT_EQ(sheets.withoutStrokes, 1);
    EXPECT_EQ(sheets.pages, 1);
    const std::vector<std::size_t> strokeCounts = {1, 4, 0, 18, 2};
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(sheets.rows[i].steps.size(), strokeCounts[i]) << glyphs[i];

    const fs::path pdf = out / "practice.pdf";
    writeBytes(pdf, std::string(sheets.bytes.constData(), std::size_t(sheets.bytes.size())));
    capture(std::string(TARVIK_PDFTOPPM) + " -r " + std::to_string(kDpi) + " -f 1 -l 1 " +
            quoted(pdf) + " " + quoted(out / "page"));
    const Image page = readPpm(out / "page-1.ppm");
    ASSERT_GT(page.width, 0);

    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(glyphs[i]);
        const cards::PracticeRow& row = sheets.rows[i];
        EXPECT_GT(inkIn(page, row.header, 0).black + inkIn(page, row.header, 0).light, 20)
            << "the meaning-reading is written";
        for (std::size_t k = 0; k < row.steps.size(); ++k) {
            const Ink ink = inkIn(page, row.steps[k], 0.8);
            EXPECT_GT(ink.red, 4) << "step " << k + 1 << " marks its new stroke in red";
            if (k > 0)
                EXPECT_GT(ink.black, 4) << "step " << k + 1 << " shows the strokes before it";
            else
                EXPECT_EQ(ink.black, 0) << "the first step has only its own stroke";
        }
        ASSERT_GT(row.boxes.size(), std::size_t(cards::kTraced));
        const Ink empty = inkIn(page, row.boxes.back(), 1.5);
        EXPECT_GT(empty.light, 10) << "an empty box has its centre guides";
        EXPECT_EQ(empty.black + empty.red, 0) << "and nothing else";
        for (int b = 0; b < cards::kTraced; ++b) {
            const Ink traced = inkIn(page, row.boxes[std::size_t(b)], 1.5);
            EXPECT_GT(traced.light, empty.light + 40) << "box " << b + 1 << " holds the character";
            EXPECT_EQ(traced.black + traced.red, 0) << "in light grey only";
        }
        for (std::size_t b = cards::kTraced; b < row.boxes.size(); ++b) {
            const Ink other = inkIn(page, row.boxes[b], 1.5);
            EXPECT_LT(other.light, empty.light + 10) << "box " << b + 1 << " is empty";
        }
    }

    // Every font is in the file.
    const std::string fonts = capture(std::string(TARVIK_PDFFONTS) + " " + quoted(pdf));
    int listed = 0;
    std::istringstream lines(fonts);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) continue;
        ++listed;
        EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
    }
    EXPECT_GE(listed, 2) << fonts;
    // The strokes are glyphs of one TrueType font of the document's own (each outline once,
    // in binary), not shapes drawn as a font of the reader's drawing commands (Type 3).
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
    const std::size_t shapes = fonts.find("TarvikShapes");
    ASSERT_NE(shapes, std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("TarvikShapes", shapes + 1), std::string::npos) << "one font: " << fonts;
    EXPECT_NE(fonts.find("CID TrueType", shapes), std::string::npos) << fonts;
}

TEST_F(PracticeSheets, TheCommandWritesThemOnLetterPaper) {
    ProgramFolder folder(numberedRows({"一", "二", "敎"}));
    writeStrokes(folder, {"一", "二"});
    const fs::path pdf = out / "연습.pdf";
    const Outcome o = run({"practice", "--paper", "letter", pdf.string()}, folder.path());
    ASSERT_EQ(o.code, cards::kDone) << o.err;
    EXPECT_NE(
        o.out.find("글자 3자의 쓰기 연습을 1쪽에 썼습니다 (획순 자료가 없는 1자는 획순 없이)."),
        std::string::npos)
        << o.out;
    const std::string info = capture(std::string(TARVIK_PDFINFO) + " " + quoted(pdf));
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    const std::string text = capture(std::string(TARVIK_PDFTOTEXT) + " " + quoted(pdf) + " -");
    EXPECT_NE(text.find("훈음1"), std::string::npos) << text;
    EXPECT_NE(text.find("획순 자료 없음"), std::string::npos) << text;

    // Without a stroke-order file every row is written, without strips.
    fs::remove(folder.data() / store::kStrokeFileName);
    const Outcome bare = run({"practice", (out / "bare.pdf").string()}, folder.path());
    ASSERT_EQ(bare.code, cards::kDone) << bare.err;
    EXPECT_NE(bare.out.find("획순 자료가 없는 3자는 획순 없이"), std::string::npos) << bare.out;
}

// A line of the stroke-order file gone wrong, one that does not read or one whose stroke strays
// far outside the square, leaves that character's row without its strip and is told; the other
// rows keep theirs.
TEST_F(PracticeSheets, AStrokeLineGoneWrongLeavesItsRowWithoutAStripAndIsTold) {
    struct Case {
        const char* line;
        const char* told;
    };
    const Case cases[] = {
        {"二\tM0 0L90000 0L0 10Z\tM0 0L10 0", "획순.txt, 二: stroke 1 lies far outside the square"},
        {"二\tM0 0Lx\tM0 0L10 0", "획순.txt, 二: stroke 1 outline at byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProgramFolder folder(numberedRows({"一", "二"}));
        strokes::StrokeFile shipped(kShippedStrokes);
        const auto one = shipped.find("一");
        ASSERT_EQ(one.found, strokes::StrokeFile::Found::Yes);
        writeBytes(folder.data() / store::kStrokeFileName,
                   strokes::formatCharacterLine(one.character) + "\n" + c.line + "\n");
        const fs::path pdf = out / "p.pdf";
        const Outcome o = run({"practice", pdf.string()}, folder.path());
        ASSERT_EQ(o.code, cards::kDone) << o.err;
        EXPECT_NE(o.out.find("(획순 자료가 없는 1자는 획순 없이)"), std::string::npos) << o.out;
        EXPECT_NE(o.err.find(std::string("획순 자료를 읽지 못해 획순 없이 썼습니다: ") + c.told),
                  std::string::npos)
            << o.err;
        const std::string text = capture(std::string(TARVIK_PDFTOTEXT) + " " + quoted(pdf) + " -");
        EXPECT_EQ(text.find("획순 자료 없음"), text.rfind("획순 자료 없음")) << "one row without";
        EXPECT_NE(text.find("획순 자료 없음"), std::string::npos) << text;
    }
}

TEST_F(PracticeSheets, BadCommandLinesAreRefused) {
    ProgramFolder folder(numberedRows({"一"}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"practice"},
                                                 {"practice", "--grades", "9급", "x.pdf"},
                                                 {"practice", "--paper", "a3", "x.pdf"}})
        EXPECT_EQ(run(args, folder.path()).code, cards::kUsage) << args.back();
}

} // namespace
