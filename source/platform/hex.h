// Hexadecimal digits, as the RTF pages and the tools' messages write bytes.
#pragma once

#include <string>

namespace platform {

// Appends the two hexadecimal digits of a byte, lower case unless `upper`.
inline void appendHexByte(unsigned char b, std::string& out, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace platform
