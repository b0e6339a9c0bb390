// JSON strings as tarvik-rtf prints them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace rtf_tool {

// Appends the UTF-8 text as a JSON string; U+2028 is escaped, so that the output stays one
// line for any JSON reader.
inline void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (utf8.substr(i, 3) == "\xE2\x80\xA8") {
                out += "\\u2028";
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Numbers and colours, appended piece by piece (GCC 12 at -O3 takes a chain of string
// concatenations for overlapping copies).
inline void appendInt(std::string& out, long long value) {
    out += std::to_string(value);
}

inline void appendRgb(std::string& out, int r, int g, int b) {
    out += '[';
    appendInt(out, r);
    out += ", ";
    appendInt(out, g);
    out += ", ";
    appendInt(out, b);
    out += ']';
}

} // namespace rtf_tool
