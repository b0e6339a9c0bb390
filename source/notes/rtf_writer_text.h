// How the RTF writer writes text: ASCII as it is, other characters as code page 949 bytes
// under a Korean font or as \uN, and the few characters RTF gives control words.
#pragma once

#include <string>
#include <string_view>

namespace notes::rtf {

void appendNumber(std::string& out, long value);

// A byte as \'hh.
void appendHexEscape(std::string& out, unsigned char b);

// Writes text: ASCII as it is (with \, { and } escaped), tabs and line breaks (U+2028) as
// control words, other characters as code page 949 bytes (\'hh) where the font is Korean and
// the characters have such bytes, otherwise as \uN with a '?' for readers that do not know it.
void appendText(std::string& out, std::string_view utf8, bool korean);

// A font name in the font table: like text, but ';' ends the name and so is escaped too.
void appendFontName(std::string& out, std::string_view utf8, bool korean);

// The text without the characters a page does not hold (see isPageCharacter).
std::string pageText(std::string_view utf8);

} // namespace notes::rtf
