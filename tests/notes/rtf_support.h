// Helpers for the RTF tests: a document as spans of equal format, and documents built from
// spans.
#pragma once

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rtf_support {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The seven formats a page keeps. An empty font or a zero size is one the document leaves unset;
// no colour is the automatic colour.
struct Fmt {
    std::string font;
    double size = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    std::optional<Rgb> color;
    friend bool operator==(const Fmt&, const Fmt&) = default;

    Fmt& b() { return bold = true, *this; }
    Fmt& i() { return italic = true, *this; }
    Fmt& u() { return underline = true, *this; }
    Fmt& s() { return strike = true, *this; }
    Fmt& c(int r, int g, int bl) { return color = Rgb{r, g, bl}, *this; }
};

inline Fmt fmt(std::string font, double size) {
    Fmt f;
    f.font = std::move(font);
    f.size = size;
    return f;
}

// Text (UTF-8) with one format. A paragraph's end is a "\n" at the end of the span before it;
// a line break inside a paragraph is U+2028.
struct Span {
    std::string text;
    Fmt format;
    friend bool operator==(const Span&, const Span&) = default;
};

inline void PrintTo(const Span& s, std::ostream* os) {
    const Fmt& f = s.format;
    *os << "{\"" << s.text << "\" font=" << f.font << " size=" << f.size << (f.bold ? " b" : "")
        << (f.italic ? " i" : "") << (f.underline ? " u" : "") << (f.strike ? " s" : "");
    if (f.color) *os << " rgb(" << f.color->r << "," << f.color->g << "," << f.color->b << ")";
    *os << "}";
}

inline Fmt fmtOf(const QTextCharFormat& f) {
    Fmt r;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) r.font = families.first().toStdString();
    r.size = f.fontPointSize() > 0 ? f.fontPointSize() : 0;
    r.bold = f.fontWeight() >= QFont::DemiBold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    if (f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        r.color = Rgb{c.red(), c.green(), c.blue()};
    }
    return r;
}

// The document as spans, fragments of equal formats joined.
inline std::vector<Span> spansOf(const QTextDocument& doc) {
    std::vector<Span> spans;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) {
            if (spans.empty()) spans.push_back({"", {}});
            spans.back().text += "\n";
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const Fmt f = fmtOf(frag.charFormat());
            const std::string text = frag.text().toStdString();
            if (!spans.empty() && spans.back().format == f)
                spans.back().text += text;
            else
                spans.push_back({text, f});
        }
    }
    return spans;
}

inline QTextCharFormat charFormat(const Fmt& f) {
    QTextCharFormat c;
    if (!f.font.empty()) c.setFontFamilies(QStringList{QString::fromStdString(f.font)});
    if (f.size > 0) c.setFontPointSize(f.size);
    if (f.bold) c.setFontWeight(QFont::Bold);
    if (f.italic) c.setFontItalic(true);
    if (f.underline) c.setFontUnderline(true);
    if (f.strike) c.setFontStrikeOut(true);
    if (f.color) c.setForeground(QColor(f.color->r, f.color->g, f.color->b));
    return c;
}

// Fills the document from spans; "\n" in a span's text ends a paragraph.
inline void build(QTextDocument& doc, const std::vector<Span>& spans) {
    doc.clear();
    QTextCursor cursor(&doc);
    for (const Span& s : spans) {
        const QTextCharFormat f = charFormat(s.format);
        const QString text = QString::fromStdString(s.text);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\n') continue;
            if (i > start) cursor.insertText(text.mid(start, i - start), f);
            if (i < text.size()) cursor.insertBlock(QTextBlockFormat(), f);
            start = i + 1;
        }
    }
}

// The text of a document, paragraphs separated by "\n" (line breaks stay U+2028).
inline std::string textOf(const QTextDocument& doc) {
    std::string text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) text += "\n";
        text += b.text().toStdString();
    }
    return text;
}

} // namespace rtf_support
