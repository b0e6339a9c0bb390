// A small drawing layer for the printable sheets: a PDF drawn with cairo, its text laid out
// with pango. Cairo records each glyph run with the text it stands for, so text copied out of
// the PDF is the text that was drawn (a CJK character never comes back as the Kangxi radical
// that shares its glyph), and it embeds a subset of every face it draws with.
//
// Places and sizes are in points (1/72 inch) from the page's top left corner.
#pragma once

#include "cards/faces.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <set>
#include <vector>

namespace cards {

// How a block of text looks: its faces (each character in the first that holds it), size,
// weight, colour, and where its lines sit across the block's width.
struct TextStyle {
    enum class Align { Left, Centre, Right };
    FaceChain* faces = nullptr;
    double points = 10;
    bool bold = false;
    QColor color = Qt::black;
    Align align = Align::Centre;
};

class TextBlock;

// A PDF document in memory, page after page of one size.
class PdfCanvas {
public:
    PdfCanvas(QSizeF page, const QString& title, const QString& creator);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    // False when cairo could not start the document; nothing drawn then counts.
    bool ok() const;
    QSizeF page() const { return page_; }
    // Ends the page drawn so far and starts the next one.
    void newPage();
    // A straight line `width` points wide; with `dash`, dashes and gaps of that many points.
    void line(QPointF from, QPointF to, double width, const QColor& color = Qt::black,
              double dash = 0);
    // A rectangle's outline, dashed as a line is.
    void frame(QPointF topLeft, QSizeF size, double width, const QColor& color = Qt::black,
               double dash = 0);
    // Straight lines of one width and colour, drawn as one path.
    void lines(const std::vector<QLineF>& lines, double width, const QColor& color = Qt::black);
    // Rectangles' outlines, drawn as one path.
    void frames(const std::vector<QRectF>& rects, double width, const QColor& color = Qt::black);
    // A rectangle filled with one colour.
    void fill(QPointF topLeft, QSizeF size, const QColor& color);
    // A shape kept for the whole document, to draw as often as wanted in any colour: the PDF
    // holds it once (as a glyph of a TrueType font of the document's own, see shape_font.h) and
    // each drawing only names it. `path` lies in the unit square, x to the right, y downward.
    // Returns its number. The shapes added before a drawing go into one font (several past
    // kMaxFontShapes): adding them all before the first drawing makes the smallest file.
    int addShape(const QPainterPath& path);
    // A shape and the top left corner of the square its unit square goes onto.
    struct PlacedShape {
        int shape = 0;
        QPointF topLeft;
    };
    // Shapes drawn in order, each one's unit square onto a square `size` points a side, all in
    // one colour (one run of glyphs in the PDF, however many shapes).
    void drawShapes(const std::vector<PlacedShape>& shapes, double size, const QColor& color);

    // Ends the document and gives its bytes; empty when cairo failed anywhere on the way.
    QByteArray finish();

private:
    friend class TextBlock;
    struct State;
    std::unique_ptr<State> s_;
    QSizeF page_;
};

// A block of text laid out to a width: line separators (U+2028) and line feeds start a new
// line; with `wrap`, a line too long for the width breaks between words, or inside a word that
// is wider than the width alone. Lines past `maxHeight` are left out: the block stops at the
// last whole line that fits, but its first line is always kept. A character that no face
// holds is left out and added to `missing`.
class TextBlock {
public:
    TextBlock(PdfCanvas& canvas, const QString& text, const TextStyle& style, double width,
              double maxHeight, std::set<char32_t>& missing, bool wrap = true);
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    // The height of the lines kept, in points.
    double height() const { return height_; }
    // The widest line kept, as laid out (unbroken lines may be wider than the width).
    double naturalWidth() const { return naturalWidth_; }
    // Draws the lines kept, the block's top left corner at `topLeft`.
    void draw(QPointF topLeft) const;

private:
    struct Line {
        double x = 0;        // from the block's left edge, by the alignment
        double baseline = 0; // from the block's top
    };
    PdfCanvas& canvas_;
    struct Layout;
    std::unique_ptr<Layout> layout_;
    std::vector<Line> lines_;
    QColor color_;
    double height_ = 0;
    double naturalWidth_ = 0;
};

} // namespace cards
