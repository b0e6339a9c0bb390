#include "blocks.h"

#include "json.h"
#include "notes/rtf_formats.h"
#include "notes/rtf_pictures.h"
#include "notes/rtf_shared.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextFragment>
#include <optional>
#include <vector>

namespace rtf_tool {
namespace {

using namespace notes::rtf;

const char* alignName(Align a) {
    switch (a) {
    case Align::Center:
        return "center";
    case Align::Right:
        return "right";
    case Align::Justify:
        return "justify";
    case Align::Left:
        break;
    }
    return "left";
}

const char* styleName(ListStyle s) {
    switch (s) {
    case ListStyle::Decimal:
        return "decimal";
    case ListStyle::LowerAlpha:
        return "lower-alpha";
    case ListStyle::UpperAlpha:
        return "upper-alpha";
    case ListStyle::LowerRoman:
        return "lower-roman";
    case ListStyle::UpperRoman:
        return "upper-roman";
    case ListStyle::Bullet:
        break;
    }
    return "bullet";
}

// \up shows as superscript and \dn as subscript.
const char* verticalName(const CharValues& c) {
    if (c.vertical == Vertical::Super || (c.vertical == Vertical::Normal && c.raise > 0))
        return "super";
    if (c.vertical == Vertical::Sub || (c.vertical == Vertical::Normal && c.raise < 0))
        return "sub";
    return "normal";
}

void appendColor(std::string& out, const std::optional<platform::Rgb>& c) {
    if (!c) {
        out += "null";
        return;
    }
    appendRgb(out, c->r, c->g, c->b);
}

void appendText(std::string& out, const std::string& text, const CharValues& c) {
    out += "{\"text\": ";
    appendJsonString(out, text);
    out += ", \"font\": ";
    appendJsonString(out, c.font);
    char size[32];
    std::snprintf(size, sizeof size, "%g", c.halfPoints / 2.0);
    out += ", \"size_pt\": ";
    out += size;
    auto flag = [&](const char* name, bool v) {
        out += ", \"";
        out += name;
        out += v ? "\": true" : "\": false";
    };
    flag("bold", c.bold);
    flag("italic", c.italic);
    flag("underline", c.underline);
    flag("strike", c.strike);
    out += ", \"color\": ";
    appendColor(out, c.color);
    out += ", \"background\": ";
    appendColor(out, c.background);
    out += ", \"vertical\": \"";
    out += verticalName(c);
    out += "\"}";
}

void appendPicture(std::string& out, const Picture& p) {
    const QSize twips = shownTwips(p);
    out += "{\"picture\": {\"format\": \"";
    out += formatName(p.kind);
    out += "\", \"width_twips\": ";
    appendInt(out, twips.width());
    out += ", \"height_twips\": ";
    appendInt(out, twips.height());
    out += ", \"sha256\": \"";
    out += QCryptographicHash::hash(p.data, QCryptographicHash::Sha256).toHex().toStdString();
    out += "\"}}";
}

// The shown items of a paragraph: runs of text of equal format, and pictures. Hidden text is
// not shown, so it is not printed either.
std::string itemsOf(const QTextBlock& block) {
    const QTextDocument& doc = *block.document();
    struct Run {
        CharValues format;
        std::string text;
    };
    std::vector<std::string> items;
    std::optional<Run> run;
    auto endRun = [&] {
        if (!run) return;
        std::string item;
        appendText(item, run->text, run->format);
        items.push_back(std::move(item));
        run.reset();
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        const QTextCharFormat f = frag.charFormat();
        if (f.isImageFormat()) {
            if (const auto p = keptPicture(doc, f.toImageFormat())) {
                endRun();
                for (int i = 0; i < frag.length(); ++i) {
                    std::string item;
                    appendPicture(item, *p);
                    items.push_back(std::move(item));
                }
            }
            continue;
        }
        if (f.objectType() != QTextFormat::NoObject) continue;
        QString text = frag.text();
        text.replace(QChar::LineSeparator, u'\n');
        text.remove(QChar::ObjectReplacementCharacter);
        if (text.isEmpty()) continue;
        const CharValues c = charValuesOf(f, doc.defaultFont());
        if (run && run->format == c) {
            run->text += text.toStdString();
        } else {
            endRun();
            run = Run{c, text.toStdString()};
        }
    }
    endRun();
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i];
    }
    out += ']';
    return out;
}

} // namespace

std::string blocksJson(const QTextDocument& doc) {
    std::string out = "[";
    bool first = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += first ? "\n" : ",\n";
        first = false;
        const ParagraphValues p = paragraphValuesOf(b);
        out += "{\"align\": \"";
        out += alignName(p.align);
        out += '"';
        for (const auto& [name, twips] : {std::pair{"indent_left", p.left},
                                          {"indent_right", p.right},
                                          {"indent_first", p.first},
                                          {"space_before", p.before},
                                          {"space_after", p.after}}) {
            out += ", \"";
            out += name;
            out += "\": ";
            appendInt(out, twips);
        }
        out += ", \"list\": ";
        if (const auto l = listValuesOf(b)) {
            out += "{\"style\": \"";
            out += styleName(l->style);
            out += "\", \"level\": ";
            appendInt(out, l->level);
            out += '}';
        } else {
            out += "null";
        }
        out += ", \"items\": ";
        out += itemsOf(b);
        out += '}';
    }
    out += first ? "]\n" : "\n]\n";
    return out;
}

} // namespace rtf_tool
