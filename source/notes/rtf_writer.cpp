#include "notes/rtf_writer.h"

#include "platform/cp949.h"
#include "platform/hex.h"
#include "platform/utf8.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace notes {
namespace {

constexpr int kMaxHalfPoints = 3276;

struct RunKey {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, strike = false, underline = false;
    int color = -1; // index into the colour table, -1 for the automatic colour
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

struct Run {
    RunKey key;
    std::string text; // UTF-8
};

struct FontEntry {
    std::string name;    // UTF-8
    bool korean = false; // written with the Korean character set (code page 949)
};

struct Rgb {
    int r, g, b;
    auto operator<=>(const Rgb&) const = default;
};

// Characters a page does not hold (the reader drops them too).
bool isWritten(char32_t cp) {
    if (cp < 0x20) return cp == '\t';
    if (cp == 0x7F || cp == 0xFFFC) return false;
    if (cp >= 0xFDD0 && cp <= 0xFDEF) return false;
    if ((cp & 0xFFFE) == 0xFFFE) return false;
    return true;
}

void appendNumber(std::string& out, long value) {
    out += std::to_string(value);
}

void appendHexByte(std::string& out, unsigned char b) {
    out += "\\'";
    platform::appendHexByte(b, out);
}

// \uN with a '?' for readers that do not know it; N is a signed 16-bit value and a character
// beyond the first plane is written as its two UTF-16 halves.
void appendUnicode(std::string& out, char32_t cp) {
    auto unit = [&](char32_t u) {
        out += "\\u";
        appendNumber(out, u < 0x8000 ? long(u) : long(u) - 0x10000);
        out += '?';
    };
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    } else {
        unit(cp);
    }
}

// Writes UTF-8 text that holds no ASCII: as code page 949 bytes where the font is Korean and
// the characters have such bytes, otherwise as \uN.
void appendWide(std::string& out, std::string_view utf8, bool korean) {
    while (!utf8.empty()) {
        if (korean) {
            const platform::Cp949Encoding e = platform::encodeCp949(utf8);
            if (e.ok) {
                for (char b : e.bytes)
                    appendHexByte(out, static_cast<unsigned char>(b));
                return;
            }
            const platform::Cp949Encoding head = platform::encodeCp949(utf8.substr(0, e.badOffset));
            for (char b : head.bytes)
                appendHexByte(out, static_cast<unsigned char>(b));
            utf8.remove_prefix(e.badOffset);
        }
        std::size_t pos = 0;
        appendUnicode(out, platform::nextCodePoint(utf8, pos));
        utf8.remove_prefix(pos);
    }
}

// Writes text: ASCII as it is (with \, { and } escaped), tabs and line breaks as control
// words, everything else through appendWide.
void appendText(std::string& out, std::string_view utf8, bool korean) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\t') {
                out += "\\tab ";
            } else {
                out += static_cast<char>(c);
            }
            ++pos;
            continue;
        }
        // A stretch of non-ASCII characters up to the next ASCII one or line break.
        std::size_t end = pos;
        bool lineBreak = false;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) {
            std::size_t next = end;
            if (platform::nextCodePoint(utf8, next) == 0x2028) {
                lineBreak = true;
                break;
            }
            end = next;
        }
        appendWide(out, utf8.substr(pos, end - pos), korean);
        pos = end;
        if (lineBreak) {
            out += "\\line ";
            pos += 3;
        }
    }
}

// A font name in the font table: like text, but ';' ends the name and so is escaped too.
void appendFontName(std::string& out, std::string_view utf8, bool korean) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && utf8[i] != ';' && static_cast<unsigned char>(utf8[i]) >= 0x20)
            continue;
        appendText(out, utf8.substr(start, i - start), korean);
        if (i < utf8.size()) appendHexByte(out, static_cast<unsigned char>(utf8[i]));
        start = i + 1;
    }
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {
        const QFont f = doc.defaultFont();
        defaultFamily_ = f.family().toStdString();
        if (defaultFamily_.empty()) defaultFamily_ = "굴림";
        defaultSize_ = f.pointSizeF() > 0 ? f.pointSizeF() : 12.0;
        fontIndex(defaultFamily_); // \deff0 is the document's default font
    }

    std::string write();

private:
    int fontIndex(const std::string& name) {
        const auto [it, added] = fontIndexes_.emplace(name, int(fonts_.size()));
        if (added) fonts_.push_back({name, !platform::isAscii(name)});
        return it->second;
    }
    int colorIndex(const Rgb& c) {
        const auto [it, added] = colorIndexes_.emplace(c, int(colors_.size()) + 1);
        if (added) colors_.push_back(c);
        return it->second;
    }
    RunKey keyOf(const QTextCharFormat& f);
    static std::string filtered(const QString& text);

    const QTextDocument& doc_;
    std::string defaultFamily_;
    double defaultSize_ = 12.0;
    std::vector<FontEntry> fonts_;
    std::map<std::string, int> fontIndexes_;
    std::vector<Rgb> colors_;
    std::map<Rgb, int> colorIndexes_;
};

RunKey Writer::keyOf(const QTextCharFormat& f) {
    RunKey k;
    const QStringList families = f.fontFamilies().toStringList();
    k.font = fontIndex(families.isEmpty() || families.first().isEmpty()
                           ? defaultFamily_
                           : families.first().toStdString());
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize_;
    k.halfPoints = std::clamp(int(std::lround(size * 2)), 1, kMaxHalfPoints);
    k.bold = f.fontWeight() >= QFont::DemiBold;
    k.italic = f.fontItalic();
    k.strike = f.fontStrikeOut();
    k.underline = f.fontUnderline();
    const QBrush fg = f.foreground();
    if (fg.style() != Qt::NoBrush) {
        const QColor c = fg.color();
        k.color = colorIndex({c.red(), c.green(), c.blue()});
    }
    return k;
}

std::string Writer::filtered(const QString& text) {
    const std::string utf8 = text.toStdString();
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t cp = platform::nextCodePoint(utf8, pos);
        if (isWritten(cp)) out.append(utf8, start, pos - start);
    }
    return out;
}

std::string Writer::write() {
    // The runs of each paragraph, fragments of equal formats joined.
    std::vector<std::vector<Run>> paragraphs;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        std::vector<Run>& runs = paragraphs.emplace_back();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            std::string text = filtered(frag.text());
            if (text.empty()) continue;
            const RunKey key = keyOf(frag.charFormat());
            if (!runs.empty() && runs.back().key == key)
                runs.back().text += text;
            else
                runs.push_back({key, std::move(text)});
        }
    }
    // A font that holds anything but ASCII is a Korean font.
    for (const auto& runs : paragraphs)
        for (const Run& r : runs)
            if (!platform::isAscii(r.text)) fonts_[r.key.font].korean = true;

    std::string out = "{\\rtf1\\ansi\\ansicpg949\\deff0\\deflang1033\\deflangfe1042{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        out += "{\\f";
        appendNumber(out, long(i));
        out += fonts_[i].korean ? "\\fnil\\fcharset129 " : "\\fnil\\fcharset0 ";
        appendFontName(out, fonts_[i].name, fonts_[i].korean);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors_.empty()) {
        out += "{\\colortbl ;";
        for (const Rgb& c : colors_) {
            out += "\\red";
            appendNumber(out, c.r);
            out += "\\green";
            appendNumber(out, c.g);
            out += "\\blue";
            appendNumber(out, c.b);
            out += ';';
        }
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1\\pard";
    for (const auto& runs : paragraphs) {
        for (const Run& r : runs) {
            // Korean text takes the font given after \dbch in some readers, the rest the one
            // given by \f: both name the run's font.
            out += "{\\f";
            appendNumber(out, r.key.font);
            out += "\\dbch\\af";
            appendNumber(out, r.key.font);
            out += "\\fs";
            appendNumber(out, r.key.halfPoints);
            if (r.key.bold) out += "\\b";
            if (r.key.italic) out += "\\i";
            if (r.key.strike) out += "\\strike";
            if (r.key.underline) out += "\\ul";
            if (r.key.color > 0) {
                out += "\\cf";
                appendNumber(out, r.key.color);
            }
            out += ' ';
            appendText(out, r.text, fonts_[r.key.font].korean);
            out += '}';
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace

std::string writeRtf(const QTextDocument& doc) {
    return Writer(doc).write();
}

} // namespace notes
