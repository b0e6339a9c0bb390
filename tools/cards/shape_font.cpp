#include "cards/shape_font.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cards {
namespace {

// A point of a contour in the font's units; off-curve points are the controls of quadratic
// curves between the on-curve points on either side.
struct FontPoint {
    int x = 0;
    int y = 0;
    bool on = true;
    friend bool operator==(const FontPoint&, const FontPoint&) = default;
};
using Contour = std::vector<FontPoint>;

// Coordinates the font holds: the differences of any two must fit the glyph table's 16 bits.
constexpr int kLimit = 16383;

class BigEndian {
public:
    void u8(unsigned v) { bytes_.append(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    void i16(int v) { u16(static_cast<unsigned>(static_cast<std::uint16_t>(v))); }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void tag(const char (&t)[5]) { bytes_.append(t, 4); }
    void pad4() {
        while (bytes_.size() % 4 != 0)
            u8(0);
    }
    qsizetype size() const { return bytes_.size(); }
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

// The glyph table's contours of one shape.
class Outline {
public:
    bool ok = true;
    std::vector<Contour> contours;

    void moveTo(QPointF p) {
        close();
        point(p, true);
    }
    void lineTo(QPointF p) { point(p, true); }
    void cubicTo(QPointF c1, QPointF c2, QPointF end) {
        cubic(current_, c1, c2, end, 0);
        current_ = end;
    }
    void close() {
        if (open_.empty()) return;
        Contour c = std::move(open_);
        open_.clear();
        if (c.size() > 1 && c.back().on && c.back() == c.front()) c.pop_back();
        // Fewer than three points enclose nothing.
        if (c.size() >= 3) contours.push_back(std::move(c));
    }

private:
    Contour open_;
    QPointF current_;

    void point(QPointF p, bool on) {
        // Also false for a coordinate that is not a number.
        if (!(std::abs(p.x()) <= kLimit && std::abs(p.y()) <= kLimit)) {
            ok = false;
            return;
        }
        const FontPoint f{static_cast<int>(std::lround(p.x())),
                          static_cast<int>(std::lround(p.y())), on};
        if (on) current_ = p;
        // A line of no length adds nothing.
        if (on && !open_.empty() && open_.back() == f) return;
        open_.push_back(f);
    }

    // A cubic as quadratic pieces: one quadratic when it lies within the tolerance of the
    // curve (the distance is at most sqrt(3)/36 of |p3 - 3 p2 + 3 p1 - p0|), else the two
    // halves each on their own. A cubic that is a raised quadratic comes back as that one.
    void cubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth) {
        const QPointF d = p3 - 3 * p2 + 3 * p1 - p0;
        const double error = std::sqrt(3.0) / 36 * std::hypot(d.x(), d.y());
        if (error <= kShapeTolerance || depth >= 10) {
            point((3 * (p1 + p2) - p0 - p3) / 4, false);
            point(p3, true);
            return;
        }
        const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
        const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
        cubic(p0, a, ab, mid, depth + 1);
        cubic(mid, bc, c, p3, depth + 1);
    }
};

QPointF toFont(double x, double y) {
    return QPointF(x * kShapeUnitsPerEm, (1 - y) * kShapeUnitsPerEm);
}

Outline outlineOf(const QPainterPath& path) {
    Outline out;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(toFont(e.x, e.y));
        } else if (e.isLineTo()) {
            out.lineTo(toFont(e.x, e.y));
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out.cubicTo(toFont(e.x, e.y), toFont(c2.x, c2.y), toFont(end.x, end.y));
            i += 2;
        }
    }
    out.close();
    // A glyph numbers its points and counts its contours in 16 bits.
    std::size_t points = 0;
    for (const Contour& c : out.contours)
        points += c.size();
    if (points > 0xFFFF || out.contours.size() > 0x7FFF) out.ok = false;
    return out;
}

struct Box {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// One simple glyph: its contours' end points, no instructions, then each point's flags and its
// x and y as differences from the point before (a byte where it fits).
void writeGlyph(BigEndian& glyf, const std::vector<Contour>& contours, Box& box) {
    if (contours.empty()) return;
    box = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
           std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    for (const Contour& c : contours)
        for (const FontPoint& p : c) {
            box.xMin = std::min(box.xMin, p.x);
            box.yMin = std::min(box.yMin, p.y);
            box.xMax = std::max(box.xMax, p.x);
            box.yMax = std::max(box.yMax, p.y);
        }
    glyf.i16(static_cast<int>(contours.size()));
    glyf.i16(box.xMin);
    glyf.i16(box.yMin);
    glyf.i16(box.xMax);
    glyf.i16(box.yMax);
    unsigned last = 0;
    for (const Contour& c : contours) {
        last += static_cast<unsigned>(c.size());
        glyf.u16(last - 1);
    }
    glyf.u16(0); // no instructions
    enum : unsigned { On = 1, XShort = 2, YShort = 4, XSameOrPositive = 16, YSameOrPositive = 32 };
    const auto flagFor = [](int d, unsigned shortBit, unsigned sameBit) {
        if (d == 0) return sameBit;
        if (std::abs(d) < 256) return shortBit | (d > 0 ? sameBit : 0u);
        return 0u;
    };
    const auto writeDelta = [&glyf](int d) {
        if (d == 0) return;
        if (std::abs(d) < 256)
            glyf.u8(static_cast<unsigned>(std::abs(d)));
        else
            glyf.i16(d);
    };
    FontPoint before{0, 0, true};
    for (const Contour& c : contours)
        for (const FontPoint& p : c) {
            glyf.u8((p.on ? On : 0u) | flagFor(p.x - before.x, XShort, XSameOrPositive) |
                    flagFor(p.y - before.y, YShort, YSameOrPositive));
            before = p;
        }
    before = {0, 0, true};
    for (const Contour& c : contours)
        for (const FontPoint& p : c) {
            writeDelta(p.x - before.x);
            before = p;
        }
    before = {0, 0, true};
    for (const Contour& c : contours)
        for (const FontPoint& p : c) {
            writeDelta(p.y - before.y);
            before = p;
        }
}

std::uint32_t checksum(const QByteArray& table) {
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            word <<= 8;
            if (i + k < table.size()) word |= static_cast<unsigned char>(table[i + k]);
        }
        sum += word;
    }
    return sum;
}

QByteArray nameTable() {
    struct Name {
        unsigned id;
        const char16_t* text;
    };
    const std::array<Name, 5> names{{{1, u"TarvikShapes"},
                                     {2, u"Regular"},
                                     {3, u"TarvikShapes"},
                                     {4, u"TarvikShapes"},
                                     {6, u"TarvikShapes"}}};
    BigEndian t, strings;
    t.u16(0);
    t.u16(static_cast<unsigned>(names.size()));
    t.u16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const Name& n : names) {
        const qsizetype at = strings.size();
        for (const char16_t* c = n.text; *c; ++c)
            strings.u16(*c);
        t.u16(3);     // Windows
        t.u16(1);     // Unicode BMP
        t.u16(0x409); // English
        t.u16(n.id);
        t.u16(static_cast<unsigned>(strings.size() - at));
        t.u16(static_cast<unsigned>(at));
    }
    t.bytes() += strings.bytes();
    return t.bytes();
}

} // namespace

bool fitsShapeFont(const QPainterPath& shape) {
    return outlineOf(shape).ok;
}

QByteArray shapeFont(const std::vector<QPainterPath>& shapes) {
    if (shapes.size() > static_cast<std::size_t>(kMaxFontShapes)) return {};
    const unsigned glyphs = static_cast<unsigned>(shapes.size() + 1);

    BigEndian glyf, loca, hmtx;
    Box all{0, 0, 0, 0};
    bool any = false;
    unsigned maxPoints = 0, maxContours = 0;
    loca.u32(0); // .notdef begins, and ends at once: it is empty
    loca.u32(0);
    hmtx.u16(kShapeUnitsPerEm);
    hmtx.i16(0);
    for (const QPainterPath& shape : shapes) {
        Outline outline = outlineOf(shape);
        if (!outline.ok) outline.contours.clear();
        Box box;
        writeGlyph(glyf, outline.contours, box);
        glyf.pad4();
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        hmtx.i16(box.xMin); // each glyph's left side bearing is where its points begin
        unsigned points = 0;
        for (const Contour& c : outline.contours)
            points += static_cast<unsigned>(c.size());
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, static_cast<unsigned>(outline.contours.size()));
        if (outline.contours.empty()) continue;
        all = any ? Box{std::min(all.xMin, box.xMin), std::min(all.yMin, box.yMin),
                        std::max(all.xMax, box.xMax), std::max(all.yMax, box.yMax)}
                  : box;
        any = true;
    }

    BigEndian head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0); // the font's checksum adjustment, set below
    head.u32(0x5F0F3CF5);
    head.u16(0x0003); // baseline at y = 0, left side bearing at x = 0
    head.u16(kShapeUnitsPerEm);
    for (int i = 0; i < 4; ++i)
        head.u32(0); // created, modified: none, for the same bytes
    head.i16(all.xMin);
    head.i16(all.yMin);
    head.i16(all.xMax);
    head.i16(all.yMax);
    head.u16(0); // regular
    head.u16(8);
    head.i16(2);
    head.i16(1); // long offsets in loca
    head.i16(0);

    BigEndian hhea;
    hhea.u32(0x00010000);
    hhea.i16(kShapeUnitsPerEm); // ascender: the square's top
    hhea.i16(0);
    hhea.i16(0);
    hhea.u16(kShapeUnitsPerEm);
    hhea.i16(all.xMin);
    hhea.i16(kShapeUnitsPerEm - all.xMax);
    hhea.i16(all.xMax);
    hhea.i16(1);
    hhea.i16(0);
    hhea.i16(0);
    for (int i = 0; i < 5; ++i)
        hhea.i16(0);
    hhea.u16(1); // one advance for every glyph

    BigEndian maxp;
    maxp.u32(0x00010000);
    maxp.u16(glyphs);
    maxp.u16(maxPoints);
    maxp.u16(maxContours);
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    for (int i = 0; i < 8; ++i)
        maxp.u16(0);

    // No character maps to a glyph: one segment, the closing one.
    BigEndian cmap;
    cmap.u16(0);
    cmap.u16(1);
    cmap.u16(3);
    cmap.u16(1);
    cmap.u32(12);
    cmap.u16(4);
    cmap.u16(24);
    cmap.u16(0);
    cmap.u16(2);
    cmap.u16(2);
    cmap.u16(0);
    cmap.u16(0);
    cmap.u16(0xFFFF);
    cmap.u16(0);
    cmap.u16(0xFFFF);
    cmap.i16(1);
    cmap.u16(0);

    BigEndian os2;
    os2.u16(4);
    os2.i16(kShapeUnitsPerEm);
    os2.u16(400);
    os2.u16(5);
    os2.u16(0); // embedding without restriction
    for (int i = 0; i < 10; ++i)
        os2.i16(0);
    os2.i16(0);
    for (int i = 0; i < 10; ++i)
        os2.u8(0);
    for (int i = 0; i < 4; ++i)
        os2.u32(0);
    os2.tag("NONE");
    os2.u16(0x0040); // regular
    os2.u16(0xFFFF);
    os2.u16(0xFFFF);
    os2.i16(kShapeUnitsPerEm);
    os2.i16(0);
    os2.i16(0);
    os2.u16(kShapeUnitsPerEm);
    os2.u16(0);
    os2.u32(0);
    os2.u32(0);
    os2.i16(0);
    os2.i16(0);
    os2.u16(0);
    os2.u16(0);
    os2.u16(0);

    BigEndian post;
    post.u32(0x00030000); // no glyph names
    post.u32(0);
    post.i16(-kShapeUnitsPerEm / 20);
    post.i16(kShapeUnitsPerEm / 40);
    post.u32(1); // every glyph one em wide
    for (int i = 0; i < 4; ++i)
        post.u32(0);

    struct Table {
        const char (&tag)[5];
        QByteArray bytes;
    };
    // In the order of their tags, as the table directory wants them.
    std::array<Table, 10> tables{{{"OS/2", os2.bytes()},
                                  {"cmap", cmap.bytes()},
                                  {"glyf", glyf.bytes()},
                                  {"head", head.bytes()},
                                  {"hhea", hhea.bytes()},
                                  {"hmtx", hmtx.bytes()},
                                  {"loca", loca.bytes()},
                                  {"maxp", maxp.bytes()},
                                  {"name", nameTable()},
                                  {"post", post.bytes()}}};
    BigEndian font;
    font.u32(0x00010000);
    font.u16(static_cast<unsigned>(tables.size()));
    font.u16(8 * 16); // the largest power of two not above the table count, times 16
    font.u16(3);
    font.u16(static_cast<unsigned>(tables.size() * 16 - 8 * 16));
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
    qsizetype headAt = 0;
    for (const Table& t : tables) {
        font.tag(t.tag);
        font.u32(checksum(t.bytes));
        font.u32(offset);
        font.u32(static_cast<std::uint32_t>(t.bytes.size()));
        if (QByteArray(t.tag, 4) == "head") headAt = offset;
        offset += static_cast<std::uint32_t>((t.bytes.size() + 3) / 4 * 4);
    }
    for (const Table& t : tables) {
        font.bytes() += t.bytes;
        font.pad4();
    }
    QByteArray& bytes = font.bytes();
    const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(bytes);
    for (int k = 0; k < 4; ++k)
        bytes[headAt + 8 + k] = static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
    return bytes;
}

} // namespace cards
