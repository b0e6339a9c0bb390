#include "cards/draw.h"

#include "cards/shape_font.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include FT_FREETYPE_H

namespace cards {
namespace {

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data),
                                              static_cast<qsizetype>(length));
    return CAIRO_STATUS_SUCCESS;
}

void setColor(cairo_t* cr, const QColor& c) {
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

double fromPango(int units) {
    return static_cast<double>(units) / PANGO_SCALE;
}

} // namespace

struct PdfCanvas::State {
    QByteArray bytes;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoFontMap* fonts = nullptr; // the document's own, so that its caches go with it
    PangoContext* pango = nullptr;
    bool finished = false;
    bool failed = false; // something cairo did not see went wrong
    // The shapes of addShape in fonts of their own, each font holding the shapes from `first`
    // on; those added since the last drawing wait in `pending` for theirs.
    struct ShapeFace {
        int first = 0;
        cairo_font_face_t* face = nullptr;
    };
    std::vector<ShapeFace> shapeFaces;
    std::vector<QPainterPath> pending;
    int shapes = 0;

    ~State() {
        if (pango) g_object_unref(pango);
        for (const ShapeFace& f : shapeFaces)
            cairo_font_face_destroy(f.face);
        if (fonts) g_object_unref(fonts);
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

PdfCanvas::PdfCanvas(QSizeF page, const QString& title, const QString& creator)
    : s_(std::make_unique<State>()), page_(page) {
    s_->surface =
        cairo_pdf_surface_create_for_stream(appendTo, &s_->bytes, page.width(), page.height());
    cairo_pdf_surface_set_metadata(s_->surface, CAIRO_PDF_METADATA_TITLE,
                                   title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(s_->surface, CAIRO_PDF_METADATA_CREATOR,
                                   creator.toUtf8().constData());
    s_->cr = cairo_create(s_->surface);
    s_->fonts = pango_cairo_font_map_new();
    s_->pango = pango_font_map_create_context(s_->fonts);
    pango_cairo_update_context(s_->cr, s_->pango);
    // One unit of the page is one point, and a font's size in points is its size on the page;
    // metrics are not rounded to a screen's pixels.
    pango_cairo_context_set_resolution(s_->pango, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(s_->pango, options);
    cairo_font_options_destroy(options);
}

PdfCanvas::~PdfCanvas() = default;

bool PdfCanvas::ok() const {
    return !s_->finished && !s_->failed && cairo_status(s_->cr) == CAIRO_STATUS_SUCCESS;
}

void PdfCanvas::newPage() {
    cairo_show_page(s_->cr);
}

namespace {

void setPen(cairo_t* cr, double width, const QColor& color, double dash) {
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    if (dash > 0) cairo_set_dash(cr, &dash, 1, 0);
}

} // namespace

namespace {

// Strokes the path that `build` adds, with a pen of that width, colour and dash.
template <class Build>
void strokeWith(cairo_t* cr, double width, const QColor& color, double dash, Build&& build) {
    cairo_save(cr);
    setPen(cr, width, color, dash);
    cairo_new_path(cr);
    build();
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

void PdfCanvas::line(QPointF from, QPointF to, double width, const QColor& color, double dash) {
    cairo_t* cr = s_->cr;
    strokeWith(cr, width, color, dash, [&] {
        cairo_move_to(cr, from.x(), from.y());
        cairo_line_to(cr, to.x(), to.y());
    });
}

void PdfCanvas::frame(QPointF topLeft, QSizeF size, double width, const QColor& color,
                      double dash) {
    cairo_t* cr = s_->cr;
    strokeWith(cr, width, color, dash,
               [&] { cairo_rectangle(cr, topLeft.x(), topLeft.y(), size.width(), size.height()); });
}

void PdfCanvas::lines(const std::vector<QLineF>& lines, double width, const QColor& color) {
    if (lines.empty()) return;
    cairo_t* cr = s_->cr;
    strokeWith(cr, width, color, 0, [&] {
        for (const QLineF& l : lines) {
            cairo_move_to(cr, l.x1(), l.y1());
            cairo_line_to(cr, l.x2(), l.y2());
        }
    });
}

void PdfCanvas::frames(const std::vector<QRectF>& rects, double width, const QColor& color) {
    if (rects.empty()) return;
    cairo_t* cr = s_->cr;
    strokeWith(cr, width, color, 0, [&] {
        for (const QRectF& r : rects)
            cairo_rectangle(cr, r.left(), r.top(), r.width(), r.height());
    });
}

void PdfCanvas::fill(QPointF topLeft, QSizeF size, const QColor& color) {
    cairo_t* cr = s_->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_rectangle(cr, topLeft.x(), topLeft.y(), size.width(), size.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {

// FreeType for the shape fonts, made once for the run: cairo may keep a face it was given
// after the document is done with it.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// A shape font's bytes and FreeType's face on them, which cairo frees with its own face.
struct ShapeFontData {
    QByteArray bytes;
    FT_Face face = nullptr;
};

const cairo_user_data_key_t kShapeFontKey{};

void freeShapeFont(void* data) {
    auto* d = static_cast<ShapeFontData*>(data);
    if (d->face) FT_Done_Face(d->face);
    delete d;
}

// A cairo face for the font of `shapes`, or null.
cairo_font_face_t* shapeFace(const std::vector<QPainterPath>& shapes) {
    FT_Library library = freeType();
    if (!library) return nullptr;
    auto data = std::make_unique<ShapeFontData>();
    data->bytes = shapeFont(shapes);
    if (data->bytes.isEmpty()) return nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data->bytes.constData()),
                           static_cast<FT_Long>(data->bytes.size()), 0, &data->face) != 0) {
        data->face = nullptr;
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(data->face, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(face, &kShapeFontKey, data.get(), freeShapeFont) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr; // `data` frees the FreeType face
    }
    data.release();
    return face;
}

} // namespace

int PdfCanvas::addShape(const QPainterPath& path) {
    s_->pending.push_back(path);
    return s_->shapes++;
}

void PdfCanvas::drawShapes(const std::vector<PlacedShape>& shapes, double size,
                           const QColor& color) {
    if (shapes.empty() || s_->failed) return;
    // The shapes added since the last drawing go into the document's next fonts.
    while (!s_->pending.empty()) {
        const std::size_t count =
            std::min(s_->pending.size(), static_cast<std::size_t>(kMaxFontShapes));
        const std::vector<QPainterPath> chunk(s_->pending.begin(),
                                              s_->pending.begin() + static_cast<long>(count));
        cairo_font_face_t* face = shapeFace(chunk);
        if (!face) {
            s_->failed = true;
            return;
        }
        s_->shapeFaces.push_back({s_->shapes - static_cast<int>(s_->pending.size()), face});
        s_->pending.erase(s_->pending.begin(), s_->pending.begin() + static_cast<long>(count));
    }
    cairo_t* cr = s_->cr;
    cairo_save(cr);
    setColor(cr, color);
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(shapes.size());
    // One run of glyphs for each stretch of shapes of one font; a glyph's origin is its
    // square's bottom left corner.
    const State::ShapeFace* runFace = nullptr;
    const auto flush = [&] {
        if (glyphs.empty()) return;
        cairo_set_font_face(cr, runFace->face);
        cairo_set_font_size(cr, size);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        glyphs.clear();
    };
    for (const PlacedShape& p : shapes) {
        if (p.shape < 0 || p.shape >= s_->shapes) continue;
        const auto after =
            std::upper_bound(s_->shapeFaces.begin(), s_->shapeFaces.end(), p.shape,
                             [](int shape, const State::ShapeFace& f) { return shape < f.first; });
        const State::ShapeFace* face = &*(after - 1);
        if (face != runFace) {
            flush();
            runFace = face;
        }
        glyphs.push_back({static_cast<unsigned long>(p.shape - face->first + 1), p.topLeft.x(),
                          p.topLeft.y() + size});
    }
    flush();
    cairo_restore(cr);
}

QByteArray PdfCanvas::finish() {
    if (s_->finished) return {};
    s_->finished = true;
    const bool drawn = !s_->failed && cairo_status(s_->cr) == CAIRO_STATUS_SUCCESS;
    g_object_unref(s_->pango);
    s_->pango = nullptr;
    g_object_unref(s_->fonts);
    s_->fonts = nullptr;
    cairo_destroy(s_->cr);
    s_->cr = nullptr;
    cairo_surface_finish(s_->surface);
    const bool written = cairo_surface_status(s_->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s_->surface);
    s_->surface = nullptr;
    if (!drawn || !written) return {};
    return std::move(s_->bytes);
}

struct TextBlock::Layout {
    PangoLayout* layout = nullptr;
    ~Layout() {
        if (layout) g_object_unref(layout);
    }
};

TextBlock::TextBlock(PdfCanvas& canvas, const QString& text, const TextStyle& style, double width,
                     double maxHeight, std::set<char32_t>& missing, bool wrap)
    : canvas_(canvas), layout_(std::make_unique<Layout>()), color_(style.color) {
    const std::vector<FaceChain::Run> runs = style.faces->split(text, missing);
    if (runs.empty()) return;

    // Each run in its own face; pango takes the text as UTF-8 and the runs by byte offsets.
    QByteArray utf8;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const FaceChain::Run& run : runs) {
        QString piece = run.text;
        piece.replace(QChar::LineSeparator, u'\n');
        const QByteArray bytes = piece.toUtf8();
        PangoAttribute* family =
            pango_attr_family_new(style.faces->family(run.face).toUtf8().constData());
        family->start_index = static_cast<guint>(utf8.size());
        family->end_index = static_cast<guint>(utf8.size() + bytes.size());
        pango_attr_list_insert(attrs, family);
        utf8 += bytes;
    }
    PangoFontDescription* base = pango_font_description_new();
    pango_font_description_set_family(base,
                                      style.faces->family(runs.front().face).toUtf8().constData());
    pango_font_description_set_size(base, static_cast<gint>(style.points * PANGO_SCALE + 0.5));
    pango_font_description_set_weight(base, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);

    PangoLayout* layout = pango_layout_new(canvas.s_->pango);
    layout_->layout = layout;
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    if (wrap) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, utf8.constData(), static_cast<int>(utf8.size()));

    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double lineHeight = fromPango(logical.height);
        if (!lines_.empty() && height_ + lineHeight > maxHeight) break;
        PangoRectangle own; // the line's extents from its own origin
        pango_layout_line_get_extents(pango_layout_iter_get_line_readonly(it), nullptr, &own);
        const double lineWidth = fromPango(own.width);
        double x = 0;
        if (style.align == TextStyle::Align::Centre)
            x = (width - lineWidth) / 2;
        else if (style.align == TextStyle::Align::Right)
            x = width - lineWidth;
        // The baseline below the line's own top, so that the lines kept stack from 0.
        const double baseline = height_ + fromPango(pango_layout_iter_get_baseline(it) - logical.y);
        lines_.push_back({x - fromPango(own.x), baseline});
        height_ += lineHeight;
        naturalWidth_ = std::max(naturalWidth_, lineWidth);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

TextBlock::~TextBlock() = default;

void TextBlock::draw(QPointF topLeft) const {
    if (lines_.empty()) return;
    cairo_t* cr = canvas_.s_->cr;
    cairo_save(cr);
    setColor(cr, color_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        PangoLayoutLine* line =
            pango_layout_get_line_readonly(layout_->layout, static_cast<int>(i));
        cairo_move_to(cr, topLeft.x() + lines_[i].x, topLeft.y() + lines_[i].baseline);
        pango_cairo_show_layout_line(cr, line);
    }
    cairo_restore(cr);
}

} // namespace cards
