// The committed RTF pages and what they must read as.
#pragma once

#include "rtf_support.h"

#include <string>
#include <vector>

namespace rtf_support {

inline std::string fixturePath(const std::string& name) {
    return std::string(TARVIK_RTF_FIXTURES) + "/" + name;
}

// richedit_949.rtf: a page as the Windows rich-edit control writes it on Korean Windows (code
// page 949 escapes, charset 129 fonts, \lang words, a NUL after the closing brace as some
// programs that save the control's content leave it).
inline std::vector<Span> richEditSpans() {
    const Fmt g = fmt("굴림", 9);
    const Fmt a = fmt("Arial", 12);
    return {
        {"한자 ", g},
        {"가", Fmt(g).b()},
        {" ", g},
        {"시\n", fmt("바탕", 9).i()},
        {"abc", Fmt(a).u()},
        {" ", a},
        {"xyz", Fmt(a).s()},
        {" ", a},
        {"漢字", Fmt(g).c(255, 0, 0)},
        {" ", g},
        {"\uF900\n", Fmt(g).c(0, 0, 255)},
        {"丂\t가\u2028나", g},
    };
}

// libreoffice_written.rtf is what LibreOffice 7.4 writes for libreoffice_source.fodt
// (soffice --headless --convert-to rtf libreoffice_source.fodt, as the LibreOffice test does);
// both must read as this. LibreOffice gives the Korean runs' formats as \dbch\af, \afs, \ab.
inline std::vector<Span> libreOfficeSpans() {
    return {
        {"가나 漢", fmt("굴림", 10).b()},
        {"abc 字\n", fmt("Arial", 14).i()},
        {"漢字", fmt("바탕", 12).u().c(255, 0, 0)},
        {"한x丂😀", fmt("바탕", 9).s().c(0, 128, 0)},
        {"\tq\u2028r\n\n", fmt("Arial", 12)},
        {"끝 end", fmt("굴림", 16).b().i().u().s().c(0, 0, 255)},
    };
}

} // namespace rtf_support
