#include "notes/rtf_charsets.h"

#include "platform/utf8.h"

namespace notes::rtf {
namespace {

std::string iconvName(int codePage) {
    switch (codePage) {
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    case 20127:
        return "ASCII";
    case 65001:
        return "UTF-8";
    default:
        if (codePage >= 28591 && codePage <= 28606)
            return "ISO-8859-" + std::to_string(codePage - 28590);
        return "CP" + std::to_string(codePage);
    }
}

} // namespace

// The code page of a font character set; 0 means the document's code page.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // symbol fonts: their bytes are shown as they are
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

TextKind textKind(char32_t cp) {
    if (cp < 0x80) {
        const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return letter ? TextKind::Latin : TextKind::Weak;
    }
    if (cp <= 0xBF || cp == 0xD7 || cp == 0xF7) return TextKind::Weak;
    if (cp < 0x1100) return TextKind::Latin;
    if (cp <= 0x11FF) return TextKind::Asian; // Hangul jamo
    // Punctuation, symbols, arrows, shapes, emoji: they go with the text around them.
    if (cp >= 0x2000 && cp <= 0x2BFF) return TextKind::Weak;
    if (cp >= 0xFE00 && cp <= 0xFE0F) return TextKind::Weak;
    if (cp >= 0x1F000 && cp <= 0x1FAFF) return TextKind::Weak;
    if (cp >= 0x2E80 && cp <= 0x9FFF) return TextKind::Asian; // CJK, kana, Hangul jamo
    if (cp >= 0xA960 && cp <= 0xA97F) return TextKind::Asian;
    if (cp >= 0xAC00 && cp <= 0xD7FF) return TextKind::Asian; // Hangul syllables
    if (cp >= 0xF900 && cp <= 0xFAFF) return TextKind::Asian; // compatibility ideographs
    if (cp >= 0xFE30 && cp <= 0xFE4F) return TextKind::Asian;
    if (cp >= 0xFF00 && cp <= 0xFFEF) return TextKind::Asian; // full and half width forms
    if (cp >= 0x20000 && cp <= 0x3FFFF) return TextKind::Asian;
    return TextKind::Latin;
}

void Decoders::append(int codePage, std::string_view bytes, std::string& out) {
    if (codePage == 949) {
        platform::appendDecodedCp949(bytes, out);
        return;
    }
    platform::CodePageDecoder* d = get(codePage);
    if (!d->valid()) d = get(1252);
    if (d->valid()) {
        d->append(bytes, out);
        return;
    }
    for (unsigned char c : bytes)
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += platform::kReplacementUtf8;
}

platform::CodePageDecoder* Decoders::get(int codePage) {
    auto it = open_.find(codePage);
    if (it != open_.end()) return it->second.get();
    // A page naming code page after code page gets no more than a few looked up.
    if (open_.size() >= kMaxCodePages && codePage != 1252) return get(1252);
    auto d = std::make_unique<platform::CodePageDecoder>(iconvName(codePage).c_str());
    return open_.emplace(codePage, std::move(d)).first->second.get();
}

} // namespace notes::rtf
