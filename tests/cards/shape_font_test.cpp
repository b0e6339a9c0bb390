// The shape font read back by FreeType, as cairo reads it: glyph k + 1 is shape k with its
// points where the shape put them, lines and quadratic curves as they were, cubic curves as
// quadratic pieces close to them; glyph 0 is empty; no character maps to a glyph; the bytes are
// the same for the same shapes; a shape the font cannot hold is an empty glyph.
#include "cards/shape_font.h"

#include <QPointF>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace {

// What FreeType's outline of a glyph says, in font units: each contour as its commands.
struct Command {
    char kind; // 'M', 'L', 'Q' (control, end) or 'C'
    std::vector<QPointF> points;
};
using Commands = std::vector<Command>;

class Font {
public:
    explicit Font(const QByteArray& bytes) : bytes_(bytes) {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes_.constData()),
                               static_cast<FT_Long>(bytes_.size()), 0, &face_) != 0)
            face_ = nullptr;
    }
    ~Font() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FT_Face face() const { return face_; }

    // The glyph's outline unscaled, or nothing when FreeType could not load it.
    std::optional<Commands> outline(unsigned glyph, long* advance = nullptr) const {
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
        if (advance) *advance = face_->glyph->metrics.horiAdvance;
        Commands out;
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) {
            static_cast<Commands*>(user)->push_back({'M', {point(to)}});
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            static_cast<Commands*>(user)->push_back({'L', {point(to)}});
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
            static_cast<Commands*>(user)->push_back({'Q', {point(c), point(to)}});
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                            void* user) {
            static_cast<Commands*>(user)->push_back({'C', {point(c1), point(c2), point(to)}});
            return 0;
        };
        if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &out) != 0) return {};
        return out;
    }

private:
    static QPointF point(const FT_Vector* v) {
        return QPointF(static_cast<double>(v->x), static_cast<double>(v->y));
    }
    QByteArray bytes_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

constexpr double kEm = cards::kShapeUnitsPerEm;

// A point of the unit square (y downward) in font units (y upward from the square's bottom).
QPointF exact(double x, double y) {
    return QPointF(x * kEm, (1 - y) * kEm);
}
// The same point as the font holds it, to the nearest unit.
QPointF font(double x, double y) {
    const QPointF p = exact(x, y);
    return QPointF(std::round(p.x()), std::round(p.y()));
}

void expectEmpty(const Font& f, std::initializer_list<unsigned> glyphs) {
    for (const unsigned g : glyphs) {
        const auto o = f.outline(g);
        ASSERT_TRUE(o) << g;
        EXPECT_TRUE(o->empty()) << "glyph " << g;
    }
}

// The glyph's first contour begins at `start`.
void expectStartsAt(const Font& f, unsigned glyph, QPointF start) {
    const auto o = f.outline(glyph);
    ASSERT_TRUE(o) << glyph;
    ASSERT_FALSE(o->empty()) << glyph;
    EXPECT_EQ(o->front().points.back(), start) << "glyph " << glyph;
}

QPointF cubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

TEST(ShapeFont, EachGlyphIsItsShapeWhereTheShapePutIt) {
    QPainterPath square; // the top left quarter of the square, by lines
    square.moveTo(0, 0);
    square.lineTo(0.5, 0);
    square.lineTo(0.5, 0.5);
    square.lineTo(0, 0.5);
    square.closeSubpath();
    QPainterPath bowl; // a quadratic curve and a line back, at the bottom right
    bowl.moveTo(0.5, 0.5);
    bowl.quadTo(0.75, 1, 1, 0.5);
    bowl.closeSubpath();
    QPainterPath two; // two contours
    two.addRect(0.1, 0.1, 0.2, 0.2);
    two.addRect(0.6, 0.6, 0.2, 0.2);
    const std::vector<QPainterPath> shapes = {square, bowl, two};

    const Font f(cards::shapeFont(shapes));
    ASSERT_NE(f.face(), nullptr) << "FreeType reads the font";
    EXPECT_EQ(f.face()->num_glyphs, 4);
    EXPECT_EQ(f.face()->units_per_EM, kEm);
    EXPECT_EQ(FT_Get_FSType_Flags(f.face()), 0) << "embedding is not restricted";
    for (const char32_t c : {U'A', U' ', U'一', U'\uFFFF'})
        EXPECT_EQ(FT_Get_Char_Index(f.face(), c), 0u) << "no character maps to a shape";

    long advance = 0;
    const auto notdef = f.outline(0, &advance);
    ASSERT_TRUE(notdef);
    EXPECT_TRUE(notdef->empty()) << "glyph 0 is empty";

    const auto g1 = f.outline(1, &advance);
    ASSERT_TRUE(g1);
    EXPECT_EQ(advance, long(kEm));
    ASSERT_EQ(g1->size(), 5u); // the move, three lines and the line that closes the contour
    const std::vector<QPointF> corners = {font(0, 0), font(0.5, 0), font(0.5, 0.5), font(0, 0.5),
                                          font(0, 0)};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ((*g1)[i].kind, i == 0 ? 'M' : 'L') << i;
        EXPECT_EQ((*g1)[i].points.back(), corners[i]) << i;
    }

    const auto g2 = f.outline(2);
    ASSERT_TRUE(g2);
    ASSERT_EQ(g2->size(), 3u);
    EXPECT_EQ((*g2)[0].points.back(), font(0.5, 0.5));
    EXPECT_EQ((*g2)[1].kind, 'Q') << "a quadratic curve stays one";
    EXPECT_EQ((*g2)[1].points[0], font(0.75, 1));
    EXPECT_EQ((*g2)[1].points[1], font(1, 0.5));
    EXPECT_EQ((*g2)[2].kind, 'L');
    EXPECT_EQ((*g2)[2].points.back(), font(0.5, 0.5));

    const auto g3 = f.outline(3);
    ASSERT_TRUE(g3);
    int moves = 0;
    for (const Command& c : *g3)
        moves += c.kind == 'M';
    EXPECT_EQ(moves, 2) << "each subpath is a contour";
    EXPECT_EQ(g3->front().points.back(), font(0.1, 0.1));

    EXPECT_FALSE(f.outline(4)) << "no glyph past the shapes";
}

TEST(ShapeFont, ACubicBecomesQuadraticPiecesCloseToIt) {
    // A wide S: far from any single quadratic.
    const QPointF p0(0.05, 0.9), p1(0.2, -0.6), p2(0.8, 1.6), p3(0.95, 0.1);
    QPainterPath s;
    s.moveTo(p0);
    s.cubicTo(p1, p2, p3);
    s.closeSubpath();
    const Font f(cards::shapeFont({s}));
    ASSERT_NE(f.face(), nullptr);
    const auto g = f.outline(1);
    ASSERT_TRUE(g);
    ASSERT_GE(g->size(), 4u);
    EXPECT_EQ(g->front().points.back(), font(p0.x(), p0.y()));

    // Every point of every piece lies near the curve (the tolerance, and half a unit each way
    // for the points' rounding), and the pieces end where the curve does.
    std::vector<QPointF> curve;
    for (int i = 0; i <= 4000; ++i)
        curve.push_back(cubicAt(font(p0.x(), p0.y()), font(p1.x(), p1.y()), font(p2.x(), p2.y()),
                                font(p3.x(), p3.y()), i / 4000.0));
    QPointF at = g->front().points.back();
    int pieces = 0;
    for (std::size_t i = 1; i < g->size() && (*g)[i].kind == 'Q'; ++i) {
        const QPointF c = (*g)[i].points[0], end = (*g)[i].points[1];
        for (int k = 0; k <= 50; ++k) {
            const double t = k / 50.0;
            const QPointF q = (1 - t) * (1 - t) * at + 2 * (1 - t) * t * c + t * t * end;
            double nearest = 1e9;
            for (const QPointF& p : curve)
                nearest = std::min(nearest, std::hypot(p.x() - q.x(), p.y() - q.y()));
            EXPECT_LE(nearest, cards::kShapeTolerance + 1.5) << "piece " << pieces << " t " << t;
        }
        at = end;
        ++pieces;
    }
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(at, font(p3.x(), p3.y()));
}

TEST(ShapeFont, TheSameShapesGiveTheSameBytes) {
    QPainterPath a;
    a.addEllipse(0.2, 0.2, 0.6, 0.5);
    QPainterPath b;
    b.addRect(0, 0, 1, 1);
    const QByteArray once = cards::shapeFont({a, b});
    ASSERT_FALSE(once.isEmpty());
    EXPECT_EQ(cards::shapeFont({a, b}), once);
    EXPECT_NE(cards::shapeFont({b, a}), once);
}

TEST(ShapeFont, TooManyShapesGiveNoFont) {
    QPainterPath dot;
    dot.addRect(0.25, 0.25, 0.125, 0.125);
    EXPECT_FALSE(cards::shapeFont(std::vector<QPainterPath>(cards::kMaxFontShapes, dot)).isEmpty());
    EXPECT_TRUE(
        cards::shapeFont(std::vector<QPainterPath>(cards::kMaxFontShapes + 1, dot)).isEmpty())
        << "glyph numbers would not fit";
}

// What the font cannot hold (a point some eight squares away, too many points) is an empty
// glyph, and fitsShapeFont says so beforehand; a shape well outside the square still fits.
TEST(ShapeFont, AShapeTheFontCannotHoldIsAnEmptyGlyph) {
    QPainterPath dot;
    dot.addRect(0.25, 0.25, 0.125, 0.125);
    QPainterPath far;
    far.addRect(0, 0, 9, 1); // 18,432 units across
    QPainterPath huge;       // 2^32 and a little: wraps to a small number as an int
    huge.moveTo(0, 0);
    huge.lineTo(4294967296.0 / kEm + 0.25, 0);
    huge.lineTo(0.25, 0.25);
    QPainterPath wide;
    wide.addRect(-2, -2, 5, 5); // far outside the square, but within what the font holds
    QPainterPath manyPoints, manyContours;
    manyPoints.moveTo(0, 0);
    for (int i = 1; i <= 70'000; ++i)
        manyPoints.lineTo(i % 2 ? 0.5 : 0.25, i / 70'000.0);
    for (int i = 0; i < 33'000; ++i)
        manyContours.addRect(0.25, 0.25, 0.125, 0.125);
    EXPECT_FALSE(cards::fitsShapeFont(manyPoints)) << "more points than a glyph numbers";
    EXPECT_FALSE(cards::fitsShapeFont(manyContours)) << "more contours than a glyph counts";
    EXPECT_TRUE(cards::fitsShapeFont(dot));
    EXPECT_TRUE(cards::fitsShapeFont(wide));
    for (const QPainterPath* p : {&far, &huge})
        EXPECT_FALSE(cards::fitsShapeFont(*p));

    const Font f(cards::shapeFont({far, huge, wide, dot}));
    ASSERT_NE(f.face(), nullptr);
    expectEmpty(f, {1, 2});
    expectStartsAt(f, 3, font(-2, -2));
    expectStartsAt(f, 4, font(0.25, 0.25));
}

TEST(ShapeFont, AnEmptyShapeIsAnEmptyGlyph) {
    QPainterPath line; // no area: nothing to fill
    line.moveTo(0.1, 0.1);
    line.lineTo(0.9, 0.9);
    QPainterPath dot;
    dot.addRect(0.25, 0.25, 0.125, 0.125);
    const Font f(cards::shapeFont({QPainterPath(), line, dot}));
    ASSERT_NE(f.face(), nullptr);
    expectEmpty(f, {1, 2});
    expectStartsAt(f, 3, font(0.25, 0.25)); // the glyphs after them keep their shapes
}

} // namespace
