#include "cards/practice.h"

#include "cards/draw.h"
#include "cards/shape_font.h"
#include "store/names.h"

#include <QPainterPath>
#include <QTransform>
#include <algorithm>

namespace cards {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMarginMm = 12;
constexpr double kStepMm = 7.5;    // a square of the strip
constexpr double kStepGapMm = 0.8; // between two squares of the strip
constexpr double kBoxMm = 13;      // a practice box
constexpr double kHeaderMm = 5.5;  // the line of the meaning-reading
constexpr double kPartGapMm = 1.2; // between the parts of a row
constexpr double kRowGapMm = 4;    // between two rows
constexpr qsizetype kMaxTextCharacters = 120;

double mm(double v) {
    return v * kPointsPerMm;
}

const QColor kInk(0, 0, 0);
const QColor kNewStroke(200, 0, 0);
const QColor kTrace(200, 200, 200);
const QColor kGuide(190, 190, 190);
const QColor kFrame(120, 120, 120);

// A stroke's outline as a painter path, in the data's units.
QPainterPath outlinePath(const strokes::Path& path) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (const strokes::Segment& s : path) {
        const auto& p = s.points;
        switch (s.kind) {
        case strokes::Segment::Kind::Move:
            out.moveTo(p[0].x, p[0].y);
            break;
        case strokes::Segment::Kind::Line:
            out.lineTo(p[0].x, p[0].y);
            break;
        case strokes::Segment::Kind::Quad:
            out.quadTo(p[0].x, p[0].y, p[1].x, p[1].y);
            break;
        case strokes::Segment::Kind::Cubic:
            out.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case strokes::Segment::Kind::Close:
            out.closeSubpath();
            break;
        }
    }
    return out;
}

// The data's units (y upward, the top at 900) into the unit square.
QTransform unitSquare() {
    QTransform unit;
    unit.scale(1 / strokes::kEmSize, -1 / strokes::kEmSize);
    unit.translate(0, -strokes::kEmTop);
    return unit;
}

// A character's strokes in the unit square, in writing order.
std::vector<QPainterPath> strokeShapes(const strokes::Character& character) {
    const QTransform unit = unitSquare();
    std::vector<QPainterPath> shapes;
    shapes.reserve(character.strokes.size());
    for (const strokes::Stroke& s : character.strokes)
        shapes.push_back(unit.map(outlinePath(s.outline)));
    return shapes;
}

// Why strokes cannot be drawn ("stroke 3 lies ..."), or "".
std::string strokeAstray(const std::vector<QPainterPath>& shapes) {
    for (std::size_t k = 0; k < shapes.size(); ++k)
        if (!fitsShapeFont(shapes[k]))
            return "stroke " + std::to_string(k + 1) + " lies far outside the square";
    return {};
}

// A field as one line of the sheet: controls and line breaks become blanks, a long one is cut.
QString lineText(const std::string& utf8) {
    QString s = QString::fromStdString(utf8).simplified();
    if (s.size() > kMaxTextCharacters) s = s.left(kMaxTextCharacters) + u'…';
    return s;
}

class Sheets {
public:
    Sheets(const SheetLayout& layout, CardFaces& faces, PracticeOutput& out)
        : canvas_(layout.page, QStringLiteral("Tarvik 한자 쓰기 연습"),
                  QStringLiteral("tarvik-cards")),
          area_(layout.grid), faces_(faces), out_(out) {
        y_ = area_.top();
    }

    bool ok() const { return canvas_.ok(); }

    // Shapes of the document (`strokeShapes`); returns the number of the first one. Each
    // stroke's shape goes into the file once; a step of the strip names the shapes it shows.
    int addStrokes(const std::vector<QPainterPath>& shapes) {
        int first = -1;
        for (const QPainterPath& shape : shapes) {
            const int number = canvas_.addShape(shape);
            if (first < 0) first = number;
        }
        return first;
    }

    // The row of `card`; `strokes` of its strokes are shapes from `firstShape` on, or none
    // when `hasStrokes` is false (no stroke-order data).
    void row(const Card& card, bool hasStrokes, int strokes, int firstShape) {
        const int n = hasStrokes ? strokes : 0;
        const double step = mm(kStepMm), gap = mm(kStepGapMm), box = mm(kBoxMm);
        const int perLine = std::max(1, static_cast<int>((area_.width() + gap) / (step + gap)));
        const int stripLines = (n + perLine - 1) / perLine;
        const double height = mm(kHeaderMm) + stripLines * (step + gap) + mm(kPartGapMm) + box;
        if (y_ + height > area_.bottom() && y_ > area_.top()) {
            canvas_.newPage();
            ++page_;
            y_ = area_.top();
        }
        PracticeRow r;
        r.page = page_;
        double y = y_;

        // The meaning-reading, the reading, the grade and the stroke count.
        r.header = QRectF(area_.left(), y, area_.width(), mm(kHeaderMm));
        QString head = lineText(card.meaning);
        const QString reading = lineText(card.reading);
        if (!reading.isEmpty()) head += QStringLiteral("   음 ") + reading;
        head += QStringLiteral("   ") + lineText(card.grade);
        const QString count = lineText(card.strokes);
        if (!count.isEmpty()) head += QStringLiteral("   획수 ") + count;
        if (!hasStrokes) head += QStringLiteral("   (획순 자료 없음)");
        TextBlock header(canvas_, head,
                         {&faces_.text, 9, false, QColor(40, 40, 40), TextStyle::Align::Left},
                         area_.width(), r.header.height(), out_.missing, false);
        header.draw(QPointF(area_.left(), y + (r.header.height() - header.height()) / 2));
        y += r.header.height();

        // The strip: step k shows strokes 1 to k, stroke k in red. The whole strip is three
        // drawings (the frames, the strokes so far, the new strokes), not three per step.
        std::vector<PdfCanvas::PlacedShape> before, added;
        before.reserve(static_cast<std::size_t>(n * (n - 1) / 2));
        for (int k = 0; k < n; ++k) {
            const QRectF square(area_.left() + (k % perLine) * (step + gap),
                                y + (k / perLine) * (step + gap), step, step);
            for (int i = 0; i < k; ++i)
                before.push_back({firstShape + i, square.topLeft()});
            added.push_back({firstShape + k, square.topLeft()});
            r.steps.push_back(square);
        }
        canvas_.frames(r.steps, 0.3, kGuide);
        canvas_.drawShapes(before, step, kInk);
        canvas_.drawShapes(added, step, kNewStroke);
        y += stripLines * (step + gap);
        y += mm(kPartGapMm);

        // The boxes, side by side, with their centre guides; the first ones hold the character
        // in light grey, in the face of the cards' large character. The boxes touch, so one
        // line across them all is every box's horizontal guide.
        const int boxes = std::max(kTraced + 1, static_cast<int>(area_.width() / box));
        TextBlock glyph(canvas_, lineText(card.glyph),
                        {&faces_.character, box * 0.72, false, kTrace}, box, 1e9, out_.missing,
                        false);
        std::vector<QLineF> guides;
        for (int i = 0; i < boxes; ++i) {
            const QRectF square(area_.left() + i * box, y, box, box);
            if (i < kTraced)
                glyph.draw(QPointF(square.left(), square.center().y() - glyph.height() / 2));
            guides.emplace_back(square.center().x(), square.top(), square.center().x(),
                                square.bottom());
            r.boxes.push_back(square);
        }
        guides.emplace_back(r.boxes.front().left(), r.boxes.front().center().y(),
                            r.boxes.back().right(), r.boxes.back().center().y());
        canvas_.lines(guides, 0.3, kGuide);
        canvas_.frames(r.boxes, 0.6, kFrame);
        y += box;

        out_.rows.push_back(r);
        y_ = y + mm(kRowGapMm);
    }

    QByteArray finish(int& pages) {
        pages = page_ + 1;
        return canvas_.finish();
    }

private:
    PdfCanvas canvas_;
    QRectF area_;
    CardFaces& faces_;
    PracticeOutput& out_;
    double y_ = 0;
    int page_ = 0;
};

} // namespace

PracticeOutput renderPractice(const std::vector<Card>& cards, Paper paper, CardFaces& faces,
                              strokes::StrokeFile& strokeFile) {
    PracticeOutput out;
    SheetLayout layout = sheetLayout(paper);
    const double m = mm(kMarginMm);
    layout.grid = QRectF(m, m, layout.page.width() - 2 * m, layout.page.height() - 2 * m);
    Sheets sheets(layout, faces, out);
    if (!sheets.ok()) return {};
    // Every character's strokes first, so that they all go into one font of the document.
    struct Strokes {
        bool found = false;
        int count = 0;
        int first = 0;
    };
    std::vector<Strokes> drawn(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        strokes::StrokeFile::Result r = strokeFile.find(cards[i].glyph);
        std::vector<QPainterPath> shapes;
        if (r.found == strokes::StrokeFile::Found::Yes) {
            // A stroke that strays far outside the square (a line of the file gone wrong) is
            // told as a line that could not be read, and the row goes without its strip.
            shapes = strokeShapes(r.character);
            const std::string astray = strokeAstray(shapes);
            if (!astray.empty()) {
                r.found = strokes::StrokeFile::Found::Unreadable;
                r.error =
                    std::string(store::kStrokeFileName) + ", " + cards[i].glyph + ": " + astray;
            }
        }
        if (r.found == strokes::StrokeFile::Found::Yes) {
            drawn[i] = {true, static_cast<int>(shapes.size()), sheets.addStrokes(shapes)};
        } else {
            ++out.withoutStrokes;
        }
        if (r.found == strokes::StrokeFile::Found::Unreadable && out.strokeError.empty())
            out.strokeError = r.error;
    }
    for (std::size_t i = 0; i < cards.size(); ++i)
        sheets.row(cards[i], drawn[i].found, drawn[i].count, drawn[i].first);
    out.bytes = sheets.finish(out.pages);
    if (out.bytes.isEmpty()) return {};
    return out;
}

} // namespace cards
