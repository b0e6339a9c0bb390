#include "notes/rtf_writer.h"

#include "notes/rtf_formats.h"
#include "notes/rtf_keywords.h"
#include "notes/rtf_pictures.h"
#include "notes/rtf_shared.h"
#include "notes/rtf_writer_text.h"
#include "platform/hex.h"
#include "platform/utf8.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <QTextList>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace notes {
namespace rtf {
namespace {

// Bullets are written as the rich-edit control writes them: the bullet of the Symbol font.
constexpr std::string_view kBulletFont = "Symbol";
constexpr std::string_view kSymbolBullet = "\\'b7";
// Picture data is written as hex digits, this many a line.
constexpr qsizetype kHexLine = 64;

struct RunKey {
    int font = 0;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, strike = false, underline = false;
    int color = -1;      // index into the colour table, -1 for the automatic colour
    int background = -1; // index into the colour table, -1 for none
    Vertical vertical = Vertical::Normal;
    int raise = 0;
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

// What a paragraph holds: runs of text, hidden text and pictures.
struct Item {
    enum class Kind : std::uint8_t { Text, Hidden, Picture };
    Kind kind = Kind::Text;
    RunKey key;
    std::string text; // UTF-8
    Picture picture;
};

struct Paragraph {
    ParagraphValues values;
    std::optional<ListValues> list;
    int ls = 0;         // the list's number in the list tables
    std::string marker; // the item's number as the box shows it, for {\pntext}
    std::vector<Item> items;
};

// A list of the list tables: the document's list items one after another, their levels
// nested, as one list with its levels (the levels no item uses take the look of their
// neighbours, as LibreOffice would give them).
struct TableList {
    std::array<std::optional<ListValues>, kMaxListLevel> levels;
    std::array<std::pair<int, int>, kMaxListLevel> indents{}; // the first item's \li and \fi
    // Where the paragraphs written so far stand in it: the Qt list of each level, whether an
    // item of a level above came since, and the number of the level's last item.
    std::array<const QTextList*, kMaxListLevel + 1> at{};
    std::array<bool, kMaxListLevel + 1> reopened{};
    std::array<int, kMaxListLevel + 1> numbers{};
};

struct FontEntry {
    std::string name;    // UTF-8
    bool korean = false; // written with the Korean character set (code page 949)
    bool symbol = false; // the bullets' font
    int charset = -1;    // the character set the page gave it; -1: none
};

void appendWord(std::string& out, std::string_view word, long value) {
    out += '\\';
    out += word;
    appendNumber(out, value);
}

void appendWord(std::string& out, std::string_view word) {
    out += '\\';
    out += word;
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc)
        : doc_(doc), base_(doc.defaultFont()), charsets_(doc.property(kFontCharsets).toMap()) {
        if (base_.family().isEmpty()) base_.setFamily(QStringLiteral("굴림"));
        if (!(base_.pointSizeF() > 0)) base_.setPointSizeF(12);
        fontIndex(base_.family().toStdString()); // \deff0 is the document's default font
    }

    std::string write();

private:
    // A font of the table, once for each name, with the character set its page gave it.
    int fontIndex(const std::string& name) {
        const auto [it, added] = fontIndexes_.emplace(name, int(fonts_.size()));
        if (added) {
            const QVariant charset = charsets_.value(QString::fromStdString(name));
            fonts_.push_back({name, !platform::isAscii(name), false,
                              charset.isValid() ? std::clamp(charset.toInt(), 0, 255) : -1});
        }
        return it->second;
    }
    int colorIndex(platform::Rgb c) {
        const int rgb = c.r << 16 | c.g << 8 | c.b;
        const auto [it, added] = colorIndexes_.emplace(rgb, int(colors_.size()) + 1);
        if (added) colors_.push_back(c);
        return it->second;
    }
    RunKey keyOf(const QTextCharFormat& f);
    Paragraph paragraphOf(const QTextBlock& block);
    void writeTables(std::string& out) const;
    void writeListTables(std::string& out) const;
    void writeParagraphStart(std::string& out, const Paragraph& p, bool changed) const;
    void writeRun(std::string& out, const Item& item) const;
    static void writePicture(std::string& out, const Picture& p);

    const QTextDocument& doc_;
    QFont base_; // what an unset font or size is
    int bulletFont_ = -1;
    std::vector<FontEntry> fonts_;
    std::map<std::string, int> fontIndexes_;
    const QVariantMap charsets_; // the page's character sets, by font (kFontCharsets)
    std::vector<platform::Rgb> colors_;
    std::map<int, int> colorIndexes_;
    // The lists of the list tables (the \ls of one is its place plus one) and the one the last
    // paragraph went into (-1: none).
    std::vector<TableList> lists_;
    int currentList_ = -1;
    // Per level, the table list and the Qt list of the last item there, while a reader would
    // still continue it: an item of a level above, or a paragraph outside a list, ends it.
    struct OpenLevel {
        int table = -1;
        const QTextList* list = nullptr;
    };
    std::array<OpenLevel, kMaxListLevel + 1> open_{};
    void placeInList(const QTextBlock& block, Paragraph& p);
};

RunKey Writer::keyOf(const QTextCharFormat& f) {
    const CharValues v = charValuesOf(f, base_);
    RunKey k;
    k.font = fontIndex(v.font.empty() ? base_.family().toStdString() : v.font);
    k.halfPoints = v.halfPoints;
    k.bold = v.bold;
    k.italic = v.italic;
    k.strike = v.strike;
    k.underline = v.underline;
    if (v.color) k.color = colorIndex(*v.color);
    if (v.background) k.background = colorIndex(*v.background);
    k.vertical = v.vertical;
    k.raise = v.raise;
    return k;
}

Paragraph Writer::paragraphOf(const QTextBlock& block) {
    Paragraph p;
    p.values = paragraphValuesOf(block);
    p.list = listValuesOf(block);
    if (p.list && p.list->style == ListStyle::Bullet && bulletFont_ < 0) {
        bulletFont_ = fontIndex(std::string(kBulletFont));
        fonts_[bulletFont_].symbol = true;
    }
    placeInList(block, p);
    // Fragments of equal formats are joined.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        const QTextCharFormat format = frag.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            std::optional<Picture> picture = keptPicture(doc_, image);
            if (!picture) picture = pngPictureOf(doc_, image); // pasted while editing
            if (!picture) continue;
            for (int i = 0; i < frag.length(); ++i)
                p.items.push_back({Item::Kind::Picture, {}, {}, *picture});
            continue;
        }
        if (format.objectType() == kHiddenTextObject) {
            const std::string text = pageText(format.stringProperty(kHiddenText).toStdString());
            if (text.empty()) continue;
            const RunKey key = keyOf(format);
            for (int i = 0; i < frag.length(); ++i)
                p.items.push_back({Item::Kind::Hidden, key, text, {}});
            continue;
        }
        std::string text = pageText(frag.text().toStdString());
        if (text.empty()) continue;
        const RunKey key = keyOf(format);
        if (!p.items.empty() && p.items.back().kind == Item::Kind::Text &&
            p.items.back().key == key)
            p.items.back().text += text;
        else
            p.items.push_back({Item::Kind::Text, key, std::move(text), {}});
    }
    return p;
}

// Items one after another, at any levels, are one list of the list tables while each level
// keeps one look: a level's items continue its list, or begin it again after an item of a level
// above, as the box numbers them. Anything else (a paragraph outside a list, another look at a
// level, a list of the same level that begins again) begins another list.
void Writer::placeInList(const QTextBlock& block, Paragraph& p) {
    if (!p.list) {
        currentList_ = -1;
        open_.fill({});
        return;
    }
    const QTextList* list = block.textList();
    const int v = std::clamp(p.list->level, 1, kMaxListLevel);
    // An item of a list that another table list's items interrupted at a level below (a level
    // that changed its look begins another table list) goes back to the table list it was
    // in, as a reader continues a list of the same \ls at its level.
    if (open_[v].list == list && open_[v].table >= 0 && open_[v].table != currentList_)
        currentList_ = open_[v].table;
    bool join = currentList_ >= 0;
    const bool continues =
        join &&
        (lists_[std::size_t(currentList_)].at[v] == list ||
         (lists_[std::size_t(currentList_)].at[v] && list->format().boolProperty(kListContinues)));
    if (join && !continues) {
        const TableList& t = lists_[std::size_t(currentList_)];
        const std::optional<ListValues>& known = t.levels[v - 1];
        if ((known && !(*known == *p.list)) || (t.at[v] && !t.reopened[v])) join = false;
    }
    if (!join) {
        lists_.emplace_back();
        currentList_ = int(lists_.size()) - 1;
    }
    TableList& t = lists_[std::size_t(currentList_)];
    if (!t.levels[v - 1]) {
        t.levels[v - 1] = *p.list;
        t.indents[v - 1] = {p.values.left, p.values.first};
    }
    t.numbers[v] = join && continues ? t.numbers[v] + 1 : p.list->start;
    t.at[v] = list;
    t.reopened[v] = false;
    for (int w = v + 1; w <= kMaxListLevel; ++w) {
        t.reopened[w] = true;
        open_[w] = {};
    }
    open_[v] = {currentList_, list};
    p.ls = currentList_ + 1;
    if (p.list->style != ListStyle::Bullet)
        p.marker = p.list->prefix + numberText(p.list->style, t.numbers[v]) + p.list->suffix;
}

std::string Writer::write() {
    std::vector<Paragraph> paragraphs;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
        paragraphs.push_back(paragraphOf(b));
    // A font keeps the character set its page gave it: under the Korean one (129) its text is
    // written in code page 949, under any other as \uN. A font without one that holds anything
    // but ASCII is a Korean font.
    for (const Paragraph& p : paragraphs)
        for (const Item& item : p.items)
            if (item.kind != Item::Kind::Picture && !platform::isAscii(item.text))
                fonts_[item.key.font].korean = true;
    for (FontEntry& f : fonts_)
        if (f.charset >= 0) f.korean = f.charset == 129;

    std::string out = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1033\\deflangfe1042";
    writeTables(out);
    out += "\\viewkind4\\uc1";
    const Paragraph* previous = nullptr;
    for (const Paragraph& p : paragraphs) {
        const bool changed = !previous || !(p.values == previous->values) ||
                             p.list != previous->list || p.ls != previous->ls;
        writeParagraphStart(out, p, changed);
        for (const Item& item : p.items) {
            if (item.kind == Item::Kind::Picture)
                writePicture(out, item.picture);
            else
                writeRun(out, item);
        }
        out += "\\par\r\n";
        previous = &p;
    }
    out += "}\r\n";
    return out;
}

void Writer::writeTables(std::string& out) const {
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const FontEntry& f = fonts_[i];
        out += '{';
        appendWord(out, "f", long(i));
        appendWord(out, "fnil");
        appendWord(out, "fcharset", f.charset >= 0 ? f.charset : f.korean ? 129 : f.symbol ? 2 : 0);
        out += ' ';
        appendFontName(out, f.name, f.korean);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors_.empty()) {
        out += "{\\colortbl ;";
        for (const platform::Rgb& c : colors_) {
            appendWord(out, "red", c.r);
            appendWord(out, "green", c.g);
            appendWord(out, "blue", c.b);
            out += ';';
        }
        out += "}\r\n";
    }
    writeListTables(out);
}

// A paragraph whose format differs from the one before states it anew after \pard; every list
// item starts with its marker in {\pntext}, for readers that do not number lists themselves.
void Writer::writeParagraphStart(std::string& out, const Paragraph& p, bool changed) const {
    if (changed) out += "\\pard";
    if (p.list) {
        const bool bullet = p.list->style == ListStyle::Bullet;
        const bool symbol = bullet && p.list->bullet == kBullet;
        out += "{\\pntext";
        appendWord(out, "f", symbol ? bulletFont_ : 0);
        out += ' ';
        if (symbol)
            out += kSymbolBullet;
        else
            appendText(out, bullet ? p.list->bullet : p.marker, false);
        out += "\\tab}";
    }
    if (!changed) return;
    if (p.list) {
        const ListValues& l = *p.list;
        const bool bullet = l.style == ListStyle::Bullet;
        // The rich-edit control knows one level: the paragraph's indent shows the nesting, the
        // list tables give it to the readers that know more.
        const bool symbol = bullet && l.bullet == kBullet;
        out += "{\\*\\pn";
        appendWord(out, bullet ? "pnlvlblt" : "pnlvlbody");
        appendWord(out, "pnf", symbol ? bulletFont_ : 0);
        appendWord(out, "pnindent", 0);
        if (bullet) {
            out += "{\\pntxtb ";
            if (symbol)
                out += kSymbolBullet;
            else
                appendText(out, l.bullet, false);
            out += '}';
        } else {
            appendWord(out, "pnstart", l.start);
            appendWord(out, wordOf(l.style));
            if (!l.prefix.empty()) {
                out += "{\\pntxtb ";
                appendText(out, l.prefix, false);
                out += '}';
            }
            if (!l.suffix.empty()) {
                out += "{\\pntxta ";
                appendText(out, l.suffix, false);
                out += '}';
            }
        }
        out += '}';
    }
    if (p.list) {
        appendWord(out, "ls", p.ls);
        appendWord(out, "ilvl", p.list->level - 1);
    }
    const ParagraphValues& v = p.values;
    if (!wordOf(v.align).empty()) appendWord(out, wordOf(v.align));
    if (v.left != 0) appendWord(out, "li", v.left);
    if (v.right != 0) appendWord(out, "ri", v.right);
    if (v.first != 0) appendWord(out, "fi", v.first);
    if (v.before != 0) appendWord(out, "sb", v.before);
    if (v.after != 0) appendWord(out, "sa", v.after);
    if (v.line != 0) {
        appendWord(out, "sl", v.line);
        appendWord(out, "slmult", v.lineMultiple ? 1 : 0);
    }
    for (std::size_t i = 0; i < v.tabCount; ++i) {
        if (!wordOf(v.tabs[i].kind).empty()) appendWord(out, wordOf(v.tabs[i].kind));
        appendWord(out, "tx", v.tabs[i].twips);
    }
}

// The look of a level that no item of the list uses: that of the nearest level used (above it
// first), with the bullet or numbering LibreOffice gives the level (•, ◦, ▪; 1, a, i).
std::pair<ListValues, std::pair<int, int>> unusedLevel(const TableList& t, int index) {
    int from = -1;
    for (int d = 1; d < kMaxListLevel && from < 0; ++d) {
        if (index - d >= 0 && t.levels[std::size_t(index - d)])
            from = index - d;
        else if (index + d < kMaxListLevel && t.levels[std::size_t(index + d)])
            from = index + d;
    }
    ListValues v;
    std::pair<int, int> indent{360 * (index + 1), -360};
    if (from >= 0) {
        const ListValues& near = *t.levels[std::size_t(from)];
        const auto [left, first] = t.indents[std::size_t(from)];
        indent = {clampTwips(left + 360ll * (index - from)), first};
        if (near.style != ListStyle::Bullet) {
            static const ListStyle styles[] = {ListStyle::Decimal, ListStyle::LowerAlpha,
                                               ListStyle::LowerRoman};
            v.style = styles[index % 3];
            v.prefix = near.prefix;
            v.suffix = near.suffix;
            v.bullet.clear();
        }
    }
    v.level = index + 1;
    if (v.style == ListStyle::Bullet) v.bullet = defaultBullet(v.level);
    return {v, indent};
}

// Lists as LibreOffice and Word read them (\listtable, \listoverridetable, and \ls with \ilvl
// on each item): each list with its nine levels, each level with its bullet or its numbering
// and the text around the number. A number's place in \leveltext is \'0N for level N + 1.
void Writer::writeListTables(std::string& out) const {
    if (lists_.empty()) return;
    const auto length = [](const std::string& t) {
        std::size_t n = 0;
        for (const char c : t)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    out += "{\\*\\listtable";
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const TableList& t = lists_[i];
        out += "{\\list";
        appendWord(out, "listtemplateid", long(i + 1));
        for (int index = 0; index < kMaxListLevel; ++index) {
            // A level in use takes its indents from its items' paragraphs (LibreOffice leaves
            // the paragraphs' own out when they equal the level's); one unused has its own.
            const bool used = t.levels[std::size_t(index)].has_value();
            const auto [l, indent] = used
                                         ? std::pair{*t.levels[std::size_t(index)], std::pair{0, 0}}
                                         : unusedLevel(t, index);
            out += "{\\listlevel";
            appendWord(out, "levelnfc", nfcOf(l.style));
            appendWord(out, "levelnfcn", nfcOf(l.style));
            appendWord(out, "leveljc", 0);
            appendWord(out, "leveljcn", 0);
            appendWord(out, "levelstartat", l.style == ListStyle::Bullet ? 1 : l.start);
            appendWord(out, "levelfollow", 0);
            out += "{\\leveltext";
            if (l.style == ListStyle::Bullet) {
                appendHexEscape(out, static_cast<unsigned char>(length(l.bullet)));
                appendFontName(out, l.bullet, false);
                out += ";}{\\levelnumbers;}";
            } else {
                const std::size_t before = length(l.prefix);
                appendHexEscape(out, static_cast<unsigned char>(before + 1 + length(l.suffix)));
                appendFontName(out, l.prefix, false);
                appendHexEscape(out, static_cast<unsigned char>(index));
                appendFontName(out, l.suffix, false);
                out += ";}{\\levelnumbers";
                appendHexEscape(out, static_cast<unsigned char>(before + 1));
                out += ";}";
            }
            if (!used) {
                appendWord(out, "fi", indent.second);
                appendWord(out, "li", indent.first);
            }
            out += '}';
        }
        appendWord(out, "listid", long(i + 1));
        out += '}';
    }
    out += "}{\\*\\listoverridetable";
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        out += "{\\listoverride";
        appendWord(out, "listid", long(i + 1));
        appendWord(out, "listoverridecount", 0);
        appendWord(out, "ls", long(i + 1));
        out += '}';
    }
    out += "}\r\n";
}

void Writer::writeRun(std::string& out, const Item& item) const {
    const RunKey& k = item.key;
    // Korean text takes the font given after \dbch in some readers, the rest the one given by
    // \f: both name the run's font.
    out += '{';
    if (item.kind == Item::Kind::Hidden) appendWord(out, "v");
    appendWord(out, "f", k.font);
    appendWord(out, "dbch");
    appendWord(out, "af", k.font);
    appendWord(out, "fs", k.halfPoints);
    if (k.bold) appendWord(out, "b");
    if (k.italic) appendWord(out, "i");
    if (k.strike) appendWord(out, "strike");
    if (k.underline) appendWord(out, "ul");
    if (k.color > 0) appendWord(out, "cf", k.color);
    if (k.background > 0) appendWord(out, "highlight", k.background);
    if (k.vertical == Vertical::Super) appendWord(out, "super");
    if (k.vertical == Vertical::Sub) appendWord(out, "sub");
    if (k.raise > 0) appendWord(out, "up", k.raise);
    if (k.raise < 0) appendWord(out, "dn", -k.raise);
    out += ' ';
    appendText(out, item.text, fonts_[k.font].korean);
    out += '}';
}

// A picture as it came: its kind, the header values it had, and its data bytes.
void Writer::writePicture(std::string& out, const Picture& p) {
    out += "{\\pict";
    appendWord(out, wordOf(p.kind));
    if (const auto n = p.value(PictureValue::KindParameter)) appendNumber(out, *n);
    for (int v = int(PictureValue::KindParameter) + 1; v < int(PictureValue::Count); ++v)
        if (const auto n = p.value(PictureValue(v))) appendWord(out, wordOf(PictureValue(v)), *n);
    out.reserve(out.size() + std::size_t(p.data.size()) * 2 + std::size_t(p.data.size()) / 32 + 8);
    for (qsizetype i = 0; i < p.data.size(); ++i) {
        if (i % kHexLine == 0) out += "\r\n";
        platform::appendHexByte(static_cast<unsigned char>(p.data[i]), out);
    }
    out += '}';
}

} // namespace
} // namespace rtf

std::string writeRtf(const QTextDocument& doc) {
    return rtf::Writer(doc).write();
}

} // namespace notes
