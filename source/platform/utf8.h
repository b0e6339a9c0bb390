// UTF-8, the program's text in memory: stepping through code points, building text, checks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// U+FFFD, what an undecodable byte or character becomes, and its UTF-8 form.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances `pos`. Malformed
// input (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF)
// yields U+FFFD and advances by one byte.
char32_t nextCodePoint(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void appendUtf8(char32_t cp, std::string& out);

// The first character (code point) of a UTF-8 string as its own UTF-8 substring; empty for
// empty input.
std::string_view firstCharacter(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (a U+FFFD written out in them is well-formed).
bool isValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool isAscii(std::string_view bytes);

} // namespace platform
