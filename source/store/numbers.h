// How numbers are read from and written to the progress and grade-selection files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// Reads a field as a number: blanks, tabs and line feeds are ignored wherever they stand; what
// remains is read from its start for as long as it forms a number (an optional sign, digits, at
// most one "." followed by digits, an optional exponent E or e with optional sign and digits),
// or, after "&H" or "&O", as a hexadecimal or octal number. Reading stops at the first
// character that does not fit; a field that does not begin with a number reads as 0. The value
// is rounded to the nearest integer (an exact half to the even neighbour) and held to the
// signed 16-bit range (values beyond it become -32768 or 32767).
std::int16_t readNumber(std::string_view field);

// The same reading without the 16-bit limit, before rounding.
double readNumberValue(std::string_view field);

// Decimal, no leading blank or zeros, "-" for negatives.
std::string renderNumber(long value);

// The count line's rendering: one blank before a number of zero or more, "-" before a
// negative one (" 120", " 0", "-3").
std::string renderCount(long value);

// Holds a value to the signed 16-bit range.
std::int16_t saturate16(long value);

} // namespace store
