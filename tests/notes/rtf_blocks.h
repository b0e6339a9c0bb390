// Helpers for the RTF tests: a document as paragraphs (their format, list and what they show),
// and the pictures a document keeps.
#pragma once

#include "notes/rtf_formats.h"
#include "notes/rtf_pictures.h"
#include "notes/rtf_shared.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <ostream>
#include <string>
#include <vector>

namespace rtf_support {

// A paragraph: its format, its list ("" for none, else "decimal 1": style and level) and its
// text, in which a picture is "[png 360x240]" (its kind and shown size in twips) and hidden
// text "{v:...}".
struct Block {
    notes::rtf::ParagraphValues format;
    std::string list;
    std::string text;
    friend bool operator==(const Block&, const Block&) = default;
};

inline std::string listName(const notes::rtf::ListValues& l) {
    using notes::rtf::ListStyle;
    const char* names[] = {"bullet",      "decimal",     "lower-alpha",
                           "upper-alpha", "lower-roman", "upper-roman"};
    return std::string(names[int(l.style)]) + " " + std::to_string(l.level);
}

inline void PrintTo(const Block& b, std::ostream* os) {
    const notes::rtf::ParagraphValues& p = b.format;
    *os << "{align=" << int(p.align) << " li=" << p.left << " ri=" << p.right << " fi=" << p.first
        << " sb=" << p.before << " sa=" << p.after << " sl=" << p.line
        << (p.lineMultiple ? "*" : "") << " tabs=" << int(p.tabCount);
    for (std::size_t i = 0; i < p.tabCount; ++i)
        *os << " " << p.tabs[i].twips << "/" << int(p.tabs[i].kind);
    *os << " list=\"" << b.list << "\" \"" << b.text << "\"}";
}

inline std::vector<Block> blocksOf(const QTextDocument& doc) {
    std::vector<Block> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Block block{notes::rtf::paragraphValuesOf(b), {}, {}};
        if (const auto l = notes::rtf::listValuesOf(b)) block.list = listName(*l);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            for (int i = 0; f.isImageFormat() && i < frag.length(); ++i) {
                const auto p = notes::rtf::keptPicture(doc, f.toImageFormat());
                const QSize s = p ? notes::rtf::shownTwips(*p) : QSize();
                block.text += "[" + std::string(p ? notes::rtf::formatName(p->kind) : "?") + " " +
                              std::to_string(s.width()) + "x" + std::to_string(s.height()) + "]";
            }
            for (int i = 0; f.objectType() == notes::rtf::kHiddenTextObject && i < frag.length();
                 ++i)
                block.text += "{v:" + f.stringProperty(notes::rtf::kHiddenText).toStdString() + "}";
            if (f.objectType() == QTextFormat::NoObject) block.text += frag.text().toStdString();
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// A block of the format given, in no list.
inline Block para(std::string text, notes::rtf::ParagraphValues format = {},
                  std::string list = {}) {
    return {format, std::move(list), std::move(text)};
}

// The pictures the document shows, in order, as the page holds them.
inline std::vector<notes::rtf::Picture> picturesOf(const QTextDocument& doc) {
    std::vector<notes::rtf::Picture> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                if (const auto p =
                        notes::rtf::keptPicture(doc, it.fragment().charFormat().toImageFormat()))
                    for (int i = 0; i < it.fragment().length(); ++i)
                        pictures.push_back(*p);
    return pictures;
}

} // namespace rtf_support
