// The drawing layer's text blocks: how lines break, stop and stack; the PDF they make.
#include "cards/draw.h"
#include "cards/shape_font.h"

#include "support/fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class TextBlocks : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(faces.size(), 0) << "fonts-nanum must be installed"; }

    cards::FaceChain faces{{"NanumGothic"}, false};
    cards::PdfCanvas canvas{QSizeF(200, 200), "t", "t"};
    std::set<char32_t> missing;
    cards::TextStyle style{&faces, 10};
};

TEST_F(TextBlocks, LinesBreakAtTheWidthAndStackOneAfterAnother) {
    const QString text = QString::fromUtf8("가나다라 마바사아 자차카타 파하가나");
    const cards::TextBlock one(canvas, text, style, 1000, 1e9, missing);
    const cards::TextBlock narrow(canvas, text, style, 45, 1e9, missing);
    ASSERT_GT(one.height(), 0);
    // Each piece of four syllables (about 40 pt at 10 pt) on a line of its own.
    EXPECT_NEAR(narrow.height(), 4 * one.height(), 0.01);
    EXPECT_LE(narrow.naturalWidth(), 45);
    EXPECT_GT(one.naturalWidth(), 4 * narrow.naturalWidth() * 0.9);
    // Line separators break too, and a line too long stays whole without wrapping.
    const cards::TextBlock separated(canvas, QString::fromUtf8("가\u2028나\n다"), style, 1000, 1e9,
                                     missing, false);
    EXPECT_NEAR(separated.height(), 3 * one.height(), 0.01);
    const cards::TextBlock unwrapped(canvas, text, style, 45, 1e9, missing, false);
    EXPECT_NEAR(unwrapped.height(), one.height(), 0.01);
    EXPECT_NEAR(unwrapped.naturalWidth(), one.naturalWidth(), 0.01);
    EXPECT_TRUE(missing.empty());
}

TEST_F(TextBlocks, StopAtTheLastWholeLineThatFitsButKeepTheFirst) {
    const QString text = QString::fromUtf8("가나다라 마바사아 자차카타 파하가나");
    const cards::TextBlock one(canvas, text, style, 1000, 1e9, missing);
    const double line = one.height();
    for (const auto& [room, lines] : std::vector<std::pair<double, int>>{{0, 1},
                                                                         {line * 0.5, 1},
                                                                         {line * 1.99, 1},
                                                                         {line * 2.01, 2},
                                                                         {line * 3.5, 3},
                                                                         {1e9, 4}}) {
        const cards::TextBlock block(canvas, text, style, 45, room, missing);
        EXPECT_NEAR(block.height(), lines * line, 0.01) << room;
    }
}

TEST_F(TextBlocks, ACharacterNoFaceHoldsIsLeftOutAndTold) {
    const cards::TextBlock block(canvas, QString::fromUtf8("가\U000F0005나"), style, 100, 1e9,
                                 missing);
    EXPECT_EQ(missing, std::set<char32_t>{0xF0005});
    const cards::TextBlock empty(canvas, QString::fromUtf8("\U000F0006"), style, 100, 1e9, missing);
    EXPECT_EQ(empty.height(), 0);
    empty.draw(QPointF(0, 0)); // nothing to draw, and no harm
}

TEST_F(TextBlocks, TheCanvasGivesAPdfOncePageAfterPage) {
    const cards::TextBlock block(canvas, QString::fromUtf8("가"), style, 100, 1e9, missing);
    block.draw(QPointF(10, 10));
    canvas.line(QPointF(0, 0), QPointF(50, 50), 1);
    canvas.newPage();
    block.draw(QPointF(10, 10));
    ASSERT_TRUE(canvas.ok());
    const QByteArray pdf = canvas.finish();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/Count 2"));
    EXPECT_FALSE(canvas.ok());
    EXPECT_TRUE(canvas.finish().isEmpty());
}

// A one-page PDF as poppler renders it in grey, one pixel a point.
struct GreyPage {
    explicit GreyPage(const QByteArray& pdf) {
        const testing_support::TempFolder out;
        testing_support::writeBytes(out / "p.pdf", pdf.toStdString());
        const std::string command = std::string("'") + TARVIK_PDFTOPPM +
                                    "' -gray -r 72 -singlefile '" + (out / "p.pdf").string() +
                                    "' '" + (out / "p").string() + "'";
        if (std::system(command.c_str()) != 0) return;
        pgm = testing_support::readBytes(out / "p.pgm");
        int h = 0, max = 0;
        if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &h, &max, &offset) != 3) width = 0;
    }
    unsigned char at(int x, int y) const {
        return static_cast<unsigned char>(
            pgm[static_cast<std::size_t>(offset + 1 + y * width + x)]);
    }
    std::string pgm;
    int width = 0;
    int offset = 0;
};

// Lines, dashed lines, frames and fills where they were drawn, as poppler renders the page
// (one pixel a point).
TEST(PdfCanvas, DrawsLinesDashesFramesAndFillsWhereAsked) {
    ASSERT_TRUE(std::filesystem::exists(TARVIK_PDFTOPPM));
    cards::PdfCanvas canvas(QSizeF(100, 100), "t", "t");
    canvas.fill(QPointF(10, 10), QSizeF(20, 20), Qt::black);
    canvas.line(QPointF(10, 60), QPointF(90, 60), 3, Qt::black, 10);
    canvas.line(QPointF(10, 80), QPointF(90, 80), 3, QColor(128, 128, 128));
    canvas.frame(QPointF(50, 10), QSizeF(30, 30), 2);
    const QByteArray pdf = canvas.finish();
    ASSERT_FALSE(pdf.isEmpty());
    const GreyPage page(pdf);
    ASSERT_EQ(page.width, 100);
    const auto px = [&page](int x, int y) { return page.at(x, y); };
    EXPECT_LT(px(20, 20), 40);  // inside the fill
    EXPECT_GT(px(40, 20), 215); // beside it
    // The dashes: ten points of ink, ten of paper, from the line's start.
    EXPECT_LT(px(15, 60), 40);
    EXPECT_GT(px(25, 60), 215);
    EXPECT_LT(px(35, 60), 40);
    EXPECT_GT(px(45, 60), 215);
    // The grey line, whole.
    for (int x : {15, 25, 35, 45})
        EXPECT_NEAR(px(x, 80), 128, 30) << x;
    // The frame's edge, not its inside.
    EXPECT_LT(px(50, 25), 100);
    EXPECT_GT(px(65, 25), 215);
}

// Shapes fill their part of the square they are drawn onto, in their colour, whichever of the
// document's fonts holds them: one run of glyphs across two fonts, and a shape added after a
// drawing (a font of its own).
TEST(PdfCanvas, ShapesFillTheirPartOfTheSquareTheyAreDrawnOnto) {
    ASSERT_TRUE(std::filesystem::exists(TARVIK_PDFTOPPM));
    cards::PdfCanvas canvas(QSizeF(100, 100), "t", "t");
    QPainterPath left, bottom, topRight;
    left.addRect(0, 0, 0.5, 1);
    bottom.addRect(0, 0.5, 1, 0.5);
    topRight.addRect(0.5, 0, 0.5, 0.5);
    const int a = canvas.addShape(left);
    for (int i = 1; i < cards::kMaxFontShapes; ++i)
        canvas.addShape(QPainterPath());
    const int b = canvas.addShape(bottom); // the first of the second font
    EXPECT_EQ(b, cards::kMaxFontShapes);
    canvas.drawShapes({{a, QPointF(10, 10)}, {b, QPointF(60, 10)}}, 30, Qt::black);
    const int c = canvas.addShape(topRight);
    canvas.drawShapes({{c, QPointF(10, 60)}}, 30, QColor(128, 128, 128));
    ASSERT_TRUE(canvas.ok());
    const QByteArray pdf = canvas.finish();
    ASSERT_FALSE(pdf.isEmpty());
    const GreyPage page(pdf);
    ASSERT_EQ(page.width, 100);
    const auto px = [&page](int x, int y) { return page.at(x, y); };
    struct Probe {
        int x, y;
        int low, high; // the grey expected there
        const char* what;
    };
    const Probe probes[] = {
        {17, 17, 0, 40, "the left half's top"},
        {17, 35, 0, 40, "the left half's bottom"},
        {32, 17, 215, 255, "right of the left half"},
        {67, 32, 0, 40, "the bottom half, left"},
        {82, 32, 0, 40, "the bottom half, right"},
        {75, 17, 215, 255, "above the bottom half"},
        {32, 67, 98, 158, "the top right quarter"},
        {17, 67, 215, 255, "left of it"},
        {32, 82, 215, 255, "below it"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(px(p.x, p.y) >= p.low && px(p.x, p.y) <= p.high)
            << p.what << ": " << int(px(p.x, p.y));
}

} // namespace
