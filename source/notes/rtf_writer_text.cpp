#include "notes/rtf_writer_text.h"

#include "notes/rtf_shared.h"
#include "platform/cp949.h"
#include "platform/hex.h"
#include "platform/utf8.h"

namespace notes::rtf {
namespace {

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
                    appendHexEscape(out, static_cast<unsigned char>(b));
                return;
            }
            const platform::Cp949Encoding head = platform::encodeCp949(utf8.substr(0, e.badOffset));
            for (char b : head.bytes)
                appendHexEscape(out, static_cast<unsigned char>(b));
            utf8.remove_prefix(e.badOffset);
        }
        std::size_t pos = 0;
        appendUnicode(out, platform::nextCodePoint(utf8, pos));
        utf8.remove_prefix(pos);
    }
}

} // namespace

void appendHexEscape(std::string& out, unsigned char b) {
    out += "\\'";
    platform::appendHexByte(b, out);
}

void appendNumber(std::string& out, long value) {
    out += std::to_string(value);
}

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

void appendFontName(std::string& out, std::string_view utf8, bool korean) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && utf8[i] != ';' && static_cast<unsigned char>(utf8[i]) >= 0x20)
            continue;
        appendText(out, utf8.substr(start, i - start), korean);
        if (i < utf8.size()) appendHexEscape(out, static_cast<unsigned char>(utf8[i]));
        start = i + 1;
    }
}

std::string pageText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t cp = platform::nextCodePoint(utf8, pos);
        if (isPageCharacter(cp)) out.append(utf8, start, pos - start);
    }
    return out;
}

} // namespace notes::rtf
