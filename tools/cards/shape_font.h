// Shapes as a TrueType font of their own: each shape one glyph. A PDF then holds every shape
// once, as binary outline data that its subset of the font carries, and a drawing of a shape
// is one glyph of a text run. (Drawn as paths, or as glyphs of a font drawn by the program at
// print time, each shape's every point would be written out as text, and each step of a
// stroke-order strip would write its strokes again.)
#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <vector>

namespace cards {

// The side of the unit square in the font's units (its em).
inline constexpr int kShapeUnitsPerEm = 2048;
// How far, in the font's units, a quadratic piece may lie from the cubic curve it stands for.
inline constexpr double kShapeTolerance = 0.5;
// Glyph 0 is the font's empty .notdef; shape k is glyph k + 1.
inline constexpr int kMaxFontShapes = 65534;

// Whether the font holds `shape`: every point within eight squares' sides of the square's
// bottom left corner, at most 65,535 points and 32,767 contours.
bool fitsShapeFont(const QPainterPath& shape);

// The bytes of a TrueType font whose glyph k + 1 is shapes[k]. A shape lies in the unit square,
// x to the right, y downward; its glyph has the square's bottom left corner at the origin and
// the square's side as the em, and every glyph advances by one em. Lines and quadratic curves
// are kept as they are (to the nearest unit); a cubic curve, which TrueType cannot hold, becomes
// quadratic pieces within kShapeTolerance of it. Each subpath is a contour, closed. The font
// maps no character to a glyph, may be embedded without restriction and is the same bytes for
// the same shapes. A shape that does not fit (fitsShapeFont) is an empty glyph. Empty when
// there are more than kMaxFontShapes shapes.
QByteArray shapeFont(const std::vector<QPainterPath>& shapes);

} // namespace cards
