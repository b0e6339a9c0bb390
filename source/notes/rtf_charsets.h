// Text of RTF pages: which code page a font's character set names, the decoders for them, and
// which characters take the formats a page gives Korean text apart.
#pragma once

#include "platform/cp949.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace notes::rtf {

// The code page of a font character set (\fcharsetN); 0 means the document's code page.
int codePageOfCharset(int charset);

// How a character takes its formats when the page gives Korean text formats of its own
// (after \dbch): Korean and Hanja text the Asian ones, Latin text the others, and spaces,
// digits and punctuation those of the text before them.
enum class TextKind : std::uint8_t { Latin, Asian, Weak };
TextKind textKind(char32_t cp);

// Decoders for the code pages a page names, opened once per code page. Bytes of a code page
// iconv does not know decode as code page 1252.
class Decoders {
public:
    void append(int codePage, std::string_view bytes, std::string& out);

private:
    static constexpr std::size_t kMaxCodePages = 16;
    platform::CodePageDecoder* get(int codePage);

    std::map<int, std::unique_ptr<platform::CodePageDecoder>> open_;
};

} // namespace notes::rtf
