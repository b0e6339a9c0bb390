#include "notes/rtf_reader.h"

#include "platform/cp949.h"
#include "platform/hex.h"
#include "platform/utf8.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace notes {
namespace {

// Groups nested deeper than this share the state of the deepest kept group.
constexpr std::size_t kMaxDepth = 1000;
// RTF control words have at most 32 letters and parameters fit in 32 bits.
constexpr std::size_t kMaxWordLetters = 32;
constexpr std::size_t kMaxParamDigits = 10;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUnicodeSkip = 1000;
constexpr std::size_t kMaxFontNameBytes = 1000;
// The most paragraphs and runs of one format that a page makes: each costs the document a few
// microseconds, far more than its bytes cost the reader. Past them all text is still shown:
// further paragraphs as line breaks in the last one, further runs in the last run's format.
constexpr std::size_t kMaxParagraphs = 100'000;
constexpr std::size_t kMaxRuns = 200'000;

// Where the text of a group goes.
enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable };

// The kind of text the last \loch, \hich, \dbch, \rtlch or \ltrch announced. Associated
// properties (\af, \afs, \ab, \ai) given after \dbch are those of double-byte text; after the
// others they belong to text the page does not hold apart (right-to-left, upper ANSI).
enum class CharSet : std::uint8_t { Other, Double };

struct GroupState {
    Dest dest = Dest::Text;
    CharSet charSet = CharSet::Other;
    int font = -1; // -1: the default font (\deff)
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    // The formats of Korean and Hanja text, when the page gives them apart (after \dbch);
    // unset values follow the ones above.
    int dbFont = -1;
    int dbHalfPoints = 0;
    std::int8_t dbBold = -1, dbItalic = -1;
    int uc = 1;
};

enum class Kw : std::uint8_t {
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    FontTable,
    ColorTable,
    SkipDest,
    Bin,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    StrikeD,
    Cf,
    Af,
    Afs,
    Ab,
    Ai,
    Dbch,
    OtherCharSet,
    Plain,
    Par,
    Line,
    Tab,
    Char,
    U,
    Uc,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
};

struct Keyword {
    Kw kw;
    char32_t ch = 0; // for Kw::Char
};

const std::unordered_map<std::string_view, Keyword>& keywords() {
    static const std::unordered_map<std::string_view, Keyword> table = [] {
        std::unordered_map<std::string_view, Keyword> t{
            {"ansi", {Kw::Ansi}},
            {"mac", {Kw::Mac}},
            {"pc", {Kw::Pc}},
            {"pca", {Kw::Pca}},
            {"ansicpg", {Kw::AnsiCpg}},
            {"deff", {Kw::Deff}},
            {"fonttbl", {Kw::FontTable}},
            {"colortbl", {Kw::ColorTable}},
            {"bin", {Kw::Bin}},
            {"f", {Kw::F}},
            {"fs", {Kw::Fs}},
            {"b", {Kw::B}},
            {"i", {Kw::I}},
            {"ul", {Kw::Ul}},
            {"ulnone", {Kw::UlNone}},
            {"strike", {Kw::Strike}},
            {"striked", {Kw::StrikeD}},
            {"cf", {Kw::Cf}},
            {"af", {Kw::Af}},
            {"afs", {Kw::Afs}},
            {"ab", {Kw::Ab}},
            {"ai", {Kw::Ai}},
            {"dbch", {Kw::Dbch}},
            {"loch", {Kw::OtherCharSet}},
            {"hich", {Kw::OtherCharSet}},
            {"rtlch", {Kw::OtherCharSet}},
            {"ltrch", {Kw::OtherCharSet}},
            {"plain", {Kw::Plain}},
            {"par", {Kw::Par}},
            {"sect", {Kw::Par}},
            {"page", {Kw::Par}},
            {"row", {Kw::Par}},
            {"line", {Kw::Line}},
            {"tab", {Kw::Tab}},
            {"cell", {Kw::Tab}},
            {"nestcell", {Kw::Tab}},
            {"u", {Kw::U}},
            {"uc", {Kw::Uc}},
            {"fcharset", {Kw::FCharset}},
            {"cpg", {Kw::Cpg}},
            {"red", {Kw::Red}},
            {"green", {Kw::Green}},
            {"blue", {Kw::Blue}},
            {"emdash", {Kw::Char, 0x2014}},
            {"endash", {Kw::Char, 0x2013}},
            {"bullet", {Kw::Char, 0x2022}},
            {"lquote", {Kw::Char, 0x2018}},
            {"rquote", {Kw::Char, 0x2019}},
            {"ldblquote", {Kw::Char, 0x201C}},
            {"rdblquote", {Kw::Char, 0x201D}},
            {"emspace", {Kw::Char, 0x2003}},
            {"enspace", {Kw::Char, 0x2002}},
            {"qmspace", {Kw::Char, 0x2005}},
            {"zwj", {Kw::Char, 0x200D}},
            {"zwnj", {Kw::Char, 0x200C}},
            {"ltrmark", {Kw::Char, 0x200E}},
            {"rtlmark", {Kw::Char, 0x200F}},
        };
        // Every kind of underline is an underline.
        for (std::string_view w :
             {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(w, Keyword{Kw::Ul});
        // Groups whose content is not text of the page: pictures, objects, document
        // information, style and list tables, headers, footers, notes, field instructions.
        for (std::string_view w : {"pict",
                                   "object",
                                   "objdata",
                                   "result",
                                   "shp",
                                   "shppict",
                                   "nonshppict",
                                   "do",
                                   "stylesheet",
                                   "info",
                                   "listtable",
                                   "listoverridetable",
                                   "revtbl",
                                   "rsidtbl",
                                   "filetbl",
                                   "xmlnstbl",
                                   "template",
                                   "themedata",
                                   "colorschememapping",
                                   "datastore",
                                   "latentstyles",
                                   "pgdsctbl",
                                   "generator",
                                   "userprops",
                                   "docvar",
                                   "header",
                                   "headerl",
                                   "headerr",
                                   "headerf",
                                   "footer",
                                   "footerl",
                                   "footerr",
                                   "footerf",
                                   "footnote",
                                   "annotation",
                                   "atnid",
                                   "atnauthor",
                                   "atndate",
                                   "atnref",
                                   "fldinst",
                                   "bkmkstart",
                                   "bkmkend",
                                   "xe",
                                   "tc",
                                   "txe",
                                   "rxe",
                                   "pn",
                                   "ftnsep",
                                   "ftnsepc",
                                   "ftncn",
                                   "aftnsep",
                                   "aftnsepc",
                                   "aftncn",
                                   "fchars",
                                   "lchars",
                                   "panose",
                                   "falt",
                                   "fname",
                                   "defchp",
                                   "defpap",
                                   "mmathPr",
                                   "passwordhash",
                                   "protusertbl",
                                   "wgrffmtfilter",
                                   "listpicture",
                                   "background",
                                   "keycode",
                                   "blipuid"})
            t.emplace(w, Keyword{Kw::SkipDest});
        return t;
    }();
    return table;
}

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

// Control characters, noncharacters (the document keeps frame marks among them) and the object
// replacement character are not text of a page.
bool isShownCharacter(char32_t cp) {
    if (cp < 0x20) return cp == '\t';
    if (cp == 0x7F || cp == 0xFFFC) return false;
    if (cp >= 0xFDD0 && cp <= 0xFDEF) return false;
    if ((cp & 0xFFFE) == 0xFFFE) return false;
    return true;
}

// How a character takes its formats when the page gives Korean text formats of its own.
enum class TextKind : std::uint8_t { Latin, Asian, Weak };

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

// Decoders for the code pages a page names, opened once per code page.
class Decoders {
public:
    void append(int codePage, std::string_view bytes, std::string& out) {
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

private:
    static constexpr std::size_t kMaxCodePages = 16;

    platform::CodePageDecoder* get(int codePage) {
        auto it = open_.find(codePage);
        if (it != open_.end()) return it->second.get();
        // A page naming code page after code page gets no more than a few looked up.
        if (open_.size() >= kMaxCodePages && codePage != 1252) return get(1252);
        auto d = std::make_unique<platform::CodePageDecoder>(iconvName(codePage).c_str());
        return open_.emplace(codePage, std::move(d)).first->second.get();
    }

    static std::string iconvName(int codePage) {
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

    std::map<int, std::unique_ptr<platform::CodePageDecoder>> open_;
};

struct Font {
    std::string name;
    int codePage = 0; // 0: the document's code page
};

struct Color {
    int r = 0, g = 0, b = 0;
    bool set = false; // an entry without components is the automatic colour
};

// The formats of a stretch of text, with font and colour as table numbers.
struct RunKey {
    int font = INT_MIN;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = -1; // -1: automatic
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

class Reader {
public:
    explicit Reader(QTextDocument& doc)
        : cursor_(&doc), defaultFamily_(doc.defaultFont().family()) {
        stack_.emplace_back();
    }

    void run(std::string_view in, std::size_t start);

private:
    GroupState& top() { return stack_.back(); }
    bool skipping() const { return stack_.back().dest == Dest::Skip || excessSkip_ != 0; }

    void openGroup();
    void closeGroup();
    std::size_t control(std::string_view in, std::size_t p);
    void word(std::string_view name, bool hasParam, int param);
    void literalBytes(std::string_view bytes);
    void byte(unsigned char c, bool escaped);
    void flushBytes();
    void emitText(std::string_view utf8);
    struct Keys {
        RunKey western, asian;
    };
    Keys currentKeys() const { return {westernKey(), asianKey()}; }
    void emitCodePoint(char32_t cp);
    void emitCodePoint(char32_t cp, const Keys& keys);
    void unicode(int value);
    void paragraph();
    void appendBreaks();
    void dropSurrogate();
    void appendToRun(const RunKey& key, char32_t cp);
    void flushRun();
    const QTextCharFormat& formatOf(const RunKey& key);
    void finishFontEntry();
    void appendToEntry(char32_t c);
    void dropEntrySurrogate();
    void finishColorEntry();
    int codePageOf(int font) const;
    int entryCodePage() const { return entryCpg_ ? entryCpg_ : entryCharsetCodePage_; }
    int textCodePage() const;
    RunKey westernKey() const;
    RunKey asianKey() const;
    void finish();

    QTextCursor cursor_;
    // Text in no font the page names is in the document's default font, said outright so that
    // a page saved and read again comes back with the very same formats.
    const QString defaultFamily_;
    std::vector<GroupState> stack_;
    std::size_t excess_ = 0;     // groups opened beyond kMaxDepth and not yet closed
    std::size_t excessSkip_ = 0; // the excess level whose group is not text, 0 when none
    bool done_ = false;

    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, Font> fonts_;
    std::vector<Color> colors_;
    Decoders decoders_;

    // Text bytes (from \'hh and literal characters) not decoded yet: a run of them is decoded
    // at once, so that double-byte characters survive being split over two escapes.
    std::string bytes_;
    int skip_ = 0; // fallback characters still to skip after \uN
    char16_t highSurrogate_ = 0;

    // The font table entry being read.
    int entryFont_ = INT_MIN;
    int entryCharsetCodePage_ = 0; // from \fcharset; 0 when not given
    int entryCpg_ = 0;             // from \cpg, which wins over the character set
    std::string entryName_;
    std::string entryBytes_;
    char16_t entryHigh_ = 0;
    Color entryColor_;

    // The run of text with one format not yet in the document.
    RunKey runKey_;
    std::vector<std::pair<RunKey, QTextCharFormat>> formats_;
    std::string runText_;
    std::size_t pendingBreaks_ = 0;
    std::size_t paragraphs_ = 1; // in the document, with the one being read
    std::size_t runs_ = 0;       // in the document
    bool lastStrongAsian_ = false;
    bool haveStrong_ = false;
};

bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

void Reader::run(std::string_view in, std::size_t p) {
    const std::size_t n = in.size();
    while (p < n && !done_) {
        const unsigned char c = static_cast<unsigned char>(in[p]);
        if (c == '{') {
            ++p;
            openGroup();
        } else if (c == '}') {
            ++p;
            closeGroup();
        } else if (c == '\\') {
            p = control(in, p);
        } else if (c == '\r' || c == '\n') {
            ++p;
        } else if (skip_ > 0) {
            --skip_;
            ++p;
        } else {
            // A stretch of plain characters up to the next brace, backslash or line end.
            std::size_t e = p + 1;
            while (e < n) {
                const char d = in[e];
                if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n') break;
                ++e;
            }
            literalBytes(in.substr(p, e - p));
            p = e;
        }
    }
    finish();
}

void Reader::openGroup() {
    flushBytes();
    skip_ = 0;
    if (stack_.size() >= kMaxDepth) {
        ++excess_;
        return;
    }
    stack_.push_back(stack_.back());
}

void Reader::closeGroup() {
    flushBytes();
    skip_ = 0;
    if (excess_ > 0) {
        if (excessSkip_ == excess_) excessSkip_ = 0;
        --excess_;
        return;
    }
    if (stack_.size() == 1) {
        // The page's own group is closed: what follows is not part of it.
        done_ = true;
        return;
    }
    const Dest dest = top().dest;
    if (dest == Dest::FontTable) finishFontEntry();
    if (dest == Dest::ColorTable && entryColor_.set) finishColorEntry();
    stack_.pop_back();
}

std::size_t Reader::control(std::string_view in, std::size_t p) {
    const std::size_t n = in.size();
    std::size_t q = p + 1;
    if (q >= n) return n;
    const unsigned char c = static_cast<unsigned char>(in[q]);
    if (isLetter(c)) {
        const std::size_t start = q;
        while (q < n && isLetter(static_cast<unsigned char>(in[q])))
            ++q;
        std::string_view name = in.substr(start, q - start);
        if (name.size() > kMaxWordLetters) name = {};
        bool negative = false;
        if (q + 1 < n && in[q] == '-' && isDigit(static_cast<unsigned char>(in[q + 1]))) {
            negative = true;
            ++q;
        }
        const std::size_t digits = q;
        long long value = 0;
        while (q < n && isDigit(static_cast<unsigned char>(in[q]))) {
            if (q - digits < kMaxParamDigits) value = value * 10 + (in[q] - '0');
            ++q;
        }
        const bool hasParam = q > digits;
        if (q < n && in[q] == ' ') ++q;
        if (negative) value = -value;
        const int param = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));

        if (name == "bin") {
            // Binary data: jumped over whatever the group is, never read as RTF.
            flushBytes();
            if (skip_ > 0) --skip_;
            const std::size_t length = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
            return std::min(n, q + length);
        }
        if (skip_ > 0) {
            --skip_;
            return q;
        }
        word(name, hasParam, param);
        return q;
    }

    // A control symbol.
    ++q;
    if (c == '\'') {
        const int hi = q < n ? platform::hexValue(in[q]) : -1;
        const int lo = q + 1 < n ? platform::hexValue(in[q + 1]) : -1;
        if (hi < 0) return q; // not a byte: the escape is dropped
        if (lo < 0) return q + 1;
        q += 2;
        if (skip_ > 0) {
            --skip_;
            return q;
        }
        byte(static_cast<unsigned char>(hi * 16 + lo), true);
        return q;
    }
    if (skip_ > 0) {
        if (c != '\r' && c != '\n') --skip_;
        return q;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        byte(c, false);
        break;
    case '*':
        // An ignorable destination: nothing this reader shows is marked so.
        flushBytes();
        if (stack_.size() > 1 && excess_ == 0)
            top().dest = Dest::Skip;
        else if (excess_ > 0 && excessSkip_ == 0)
            excessSkip_ = excess_;
        break;
    case '~':
        flushBytes();
        if (!skipping() && top().dest == Dest::Text) emitCodePoint(0x00A0);
        break;
    case '_':
        flushBytes();
        if (!skipping() && top().dest == Dest::Text) emitCodePoint(0x2011);
        break;
    case '\r':
    case '\n':
        flushBytes();
        if (!skipping() && top().dest == Dest::Text) paragraph();
        break;
    default:
        break; // \- (optional hyphen), \: and \| show nothing
    }
    return q;
}

void Reader::word(std::string_view name, bool hasParam, int param) {
    flushBytes();
    const auto& table = keywords();
    const auto it = table.find(name);
    if (it == table.end()) return;
    const Keyword k = it->second;

    if (k.kw == Kw::Uc) {
        if (hasParam && excess_ == 0) top().uc = std::clamp(param, 0, kMaxUnicodeSkip);
        return;
    }
    if (skipping()) return;
    GroupState& s = top();

    if (excess_ > 0) {
        // Too deep to keep formats apart: only text and the start of skipped groups count.
        switch (k.kw) {
        case Kw::SkipDest:
        case Kw::FontTable:
        case Kw::ColorTable:
            if (excessSkip_ == 0) excessSkip_ = excess_;
            return;
        case Kw::Par:
        case Kw::Line:
        case Kw::Tab:
        case Kw::Char:
        case Kw::U:
            break;
        default:
            return;
        }
    }

    const bool on = !hasParam || param != 0;
    switch (s.dest) {
    case Dest::FontTable:
        switch (k.kw) {
        case Kw::F:
            finishFontEntry();
            entryFont_ = hasParam ? param : 0;
            break;
        case Kw::FCharset:
            if (hasParam) entryCharsetCodePage_ = codePageOfCharset(param);
            break;
        case Kw::Cpg:
            if (hasParam && param > 0) entryCpg_ = param;
            break;
        case Kw::U:
            unicode(param);
            break;
        case Kw::SkipDest:
            s.dest = Dest::Skip;
            break;
        default:
            break;
        }
        return;
    case Dest::ColorTable:
        switch (k.kw) {
        case Kw::Red:
            entryColor_.r = std::clamp(param, 0, 255);
            entryColor_.set = true;
            break;
        case Kw::Green:
            entryColor_.g = std::clamp(param, 0, 255);
            entryColor_.set = true;
            break;
        case Kw::Blue:
            entryColor_.b = std::clamp(param, 0, 255);
            entryColor_.set = true;
            break;
        default:
            break;
        }
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    const bool nested = stack_.size() > 1;
    switch (k.kw) {
    case Kw::Ansi:
        ansiCodePage_ = 1252;
        break;
    case Kw::Mac:
        ansiCodePage_ = 10000;
        break;
    case Kw::Pc:
        ansiCodePage_ = 437;
        break;
    case Kw::Pca:
        ansiCodePage_ = 850;
        break;
    case Kw::AnsiCpg:
        if (hasParam && param > 0) ansiCodePage_ = param;
        break;
    case Kw::Deff:
        if (hasParam) defaultFont_ = param;
        break;
    case Kw::FontTable:
        if (nested) {
            s.dest = Dest::FontTable;
            entryFont_ = INT_MIN;
        }
        break;
    case Kw::ColorTable:
        if (nested) {
            s.dest = Dest::ColorTable;
            colors_.clear();
            entryColor_ = {};
        }
        break;
    case Kw::SkipDest:
        if (nested) s.dest = Dest::Skip;
        break;
    case Kw::F:
        s.font = hasParam ? param : 0;
        break;
    case Kw::Fs:
        if (!hasParam)
            s.halfPoints = kDefaultHalfPoints;
        else if (param > 0)
            s.halfPoints = std::min(param, kMaxHalfPoints);
        break;
    case Kw::B:
        s.bold = on;
        break;
    case Kw::I:
        s.italic = on;
        break;
    case Kw::Ul:
        s.underline = on;
        break;
    case Kw::UlNone:
        s.underline = false;
        break;
    case Kw::Strike:
    case Kw::StrikeD:
        s.strike = on;
        break;
    case Kw::Cf:
        s.color = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Dbch:
        s.charSet = CharSet::Double;
        break;
    case Kw::OtherCharSet:
        s.charSet = CharSet::Other;
        break;
    case Kw::Af:
        if (s.charSet == CharSet::Double) s.dbFont = hasParam ? std::max(param, 0) : 0;
        break;
    case Kw::Afs:
        if (s.charSet == CharSet::Double && hasParam && param > 0)
            s.dbHalfPoints = std::min(param, kMaxHalfPoints);
        break;
    case Kw::Ab:
        if (s.charSet == CharSet::Double) s.dbBold = on ? 1 : 0;
        break;
    case Kw::Ai:
        if (s.charSet == CharSet::Double) s.dbItalic = on ? 1 : 0;
        break;
    case Kw::Plain: {
        const GroupState fresh;
        s.font = fresh.font;
        s.halfPoints = fresh.halfPoints;
        s.bold = s.italic = s.underline = s.strike = false;
        s.color = 0;
        s.dbFont = fresh.dbFont;
        s.dbHalfPoints = fresh.dbHalfPoints;
        s.dbBold = s.dbItalic = -1;
        break;
    }
    case Kw::Par:
        paragraph();
        break;
    case Kw::Line:
        emitCodePoint(0x2028);
        break;
    case Kw::Tab:
        emitCodePoint('\t');
        break;
    case Kw::Char:
        emitCodePoint(k.ch);
        break;
    case Kw::U:
        unicode(param);
        break;
    default:
        break;
    }
}

void Reader::literalBytes(std::string_view bytes) {
    if (skipping()) return;
    switch (top().dest) {
    case Dest::Text:
        bytes_.append(bytes);
        break;
    case Dest::FontTable:
        for (char c : bytes)
            byte(static_cast<unsigned char>(c), false);
        break;
    case Dest::ColorTable:
        for (char c : bytes)
            if (c == ';') finishColorEntry();
        break;
    case Dest::Skip:
        break;
    }
}

// One byte of text; `escaped` when it came as \'hh (an escaped ';' does not end a font name).
void Reader::byte(unsigned char c, bool escaped) {
    if (skipping()) return;
    switch (top().dest) {
    case Dest::Text:
        bytes_ += static_cast<char>(c);
        break;
    case Dest::FontTable:
        if (c == ';' && !escaped) {
            finishFontEntry();
        } else {
            dropEntrySurrogate();
            if (entryBytes_.size() + entryName_.size() < kMaxFontNameBytes)
                entryBytes_ += static_cast<char>(c);
        }
        break;
    case Dest::ColorTable:
        if (c == ';' && !escaped) finishColorEntry();
        break;
    case Dest::Skip:
        break;
    }
}

int Reader::codePageOf(int font) const {
    const auto it = fonts_.find(font);
    if (it != fonts_.end() && it->second.codePage > 0) return it->second.codePage;
    return ansiCodePage_;
}

int Reader::textCodePage() const {
    const GroupState& s = stack_.back();
    int font = s.font < 0 ? defaultFont_ : s.font;
    if (s.charSet == CharSet::Double && s.dbFont >= 0) font = s.dbFont;
    return codePageOf(font);
}

void Reader::flushBytes() {
    if (bytes_.empty()) return;
    std::string text;
    decoders_.append(textCodePage(), bytes_, text);
    bytes_.clear();
    emitText(text);
}

void Reader::emitText(std::string_view utf8) {
    const Keys keys = currentKeys();
    std::size_t pos = 0;
    while (pos < utf8.size())
        emitCodePoint(platform::nextCodePoint(utf8, pos), keys);
}

void Reader::unicode(int value) {
    skip_ = top().uc;
    long long v = value;
    if (v < 0) v += 65536;
    if (v < 0 || v > 0x10FFFF) v = platform::kReplacementCharacter;
    if (top().dest == Dest::FontTable) {
        const int cp = entryCodePage();
        decoders_.append(cp == 0 ? ansiCodePage_ : cp, entryBytes_, entryName_);
        entryBytes_.clear();
        char32_t c = static_cast<char32_t>(v);
        if (entryHigh_ && c >= 0xDC00 && c <= 0xDFFF) {
            c = 0x10000 + ((char32_t(entryHigh_) - 0xD800) << 10) + (c - 0xDC00);
            entryHigh_ = 0;
        } else {
            dropEntrySurrogate();
            if (c >= 0xD800 && c <= 0xDBFF) {
                entryHigh_ = static_cast<char16_t>(c);
                return;
            }
            if (c >= 0xDC00 && c <= 0xDFFF) c = platform::kReplacementCharacter;
        }
        appendToEntry(c);
        return;
    }
    if (v >= 0xD800 && v <= 0xDBFF) {
        dropSurrogate();
        highSurrogate_ = static_cast<char16_t>(v);
        return;
    }
    if (v >= 0xDC00 && v <= 0xDFFF) {
        if (!highSurrogate_) {
            emitCodePoint(platform::kReplacementCharacter);
            return;
        }
        const char32_t cp = 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (v - 0xDC00);
        highSurrogate_ = 0;
        emitCodePoint(cp);
        return;
    }
    emitCodePoint(static_cast<char32_t>(v));
}

RunKey Reader::westernKey() const {
    const GroupState& s = stack_.back();
    RunKey k;
    const int font = s.font < 0 ? defaultFont_ : s.font;
    k.font = fonts_.count(font) ? font : INT_MIN;
    k.halfPoints = s.halfPoints;
    k.bold = s.bold;
    k.italic = s.italic;
    k.underline = s.underline;
    k.strike = s.strike;
    k.color = std::size_t(s.color) < colors_.size() && colors_[s.color].set ? s.color : -1;
    return k;
}

RunKey Reader::asianKey() const {
    const GroupState& s = stack_.back();
    RunKey k = westernKey();
    if (s.dbFont >= 0) k.font = fonts_.count(s.dbFont) ? s.dbFont : INT_MIN;
    if (s.dbHalfPoints > 0) k.halfPoints = s.dbHalfPoints;
    if (s.dbBold >= 0) k.bold = s.dbBold;
    if (s.dbItalic >= 0) k.italic = s.dbItalic;
    return k;
}

void Reader::emitCodePoint(char32_t cp) {
    emitCodePoint(cp, currentKeys());
}

void Reader::emitCodePoint(char32_t cp, const Keys& keys) {
    dropSurrogate();
    if (!isShownCharacter(cp)) return;
    if (cp == 0x2029) {
        paragraph();
        return;
    }
    const TextKind kind = textKind(cp);
    bool asian;
    if (kind == TextKind::Weak) {
        // Spaces, digits and punctuation go with the text before them in the paragraph,
        // at the start of a paragraph with the kind of text the page announced.
        asian = haveStrong_ ? lastStrongAsian_ : top().charSet == CharSet::Double;
    } else {
        asian = kind == TextKind::Asian;
        lastStrongAsian_ = asian;
        haveStrong_ = true;
    }
    appendToRun(asian ? keys.asian : keys.western, cp);
}

void Reader::appendToRun(const RunKey& key, char32_t cp) {
    // Paragraph ends go into the text of the run (one insertion for many paragraphs is much
    // faster than one each).
    if (pendingBreaks_ > 0) {
        if (runText_.empty()) runKey_ = key;
        appendBreaks();
    }
    if (!runText_.empty() && !(key == runKey_)) {
        if (runs_ + 1 >= kMaxRuns) {
            platform::appendUtf8(cp, runText_);
            return;
        }
        flushRun();
    }
    runKey_ = key;
    platform::appendUtf8(cp, runText_);
}

// A high surrogate from \uN that no low surrogate followed shows as U+FFFD.
void Reader::dropSurrogate() {
    if (!highSurrogate_) return;
    highSurrogate_ = 0;
    emitCodePoint(platform::kReplacementCharacter);
}

void Reader::appendBreaks() {
    for (; pendingBreaks_ > 0; --pendingBreaks_) {
        if (paragraphs_ < kMaxParagraphs) {
            platform::appendUtf8(0x2029, runText_);
            ++paragraphs_;
        } else {
            platform::appendUtf8(0x2028, runText_);
        }
    }
}

void Reader::paragraph() {
    dropSurrogate();
    ++pendingBreaks_;
    haveStrong_ = false;
}

void Reader::flushRun() {
    if (runText_.empty()) return;
    cursor_.insertText(QString::fromStdString(runText_), formatOf(runKey_));
    runText_.clear();
    ++runs_;
}

const QTextCharFormat& Reader::formatOf(const RunKey& key) {
    // Formats are kept for reuse: the document looks each one up by its hash, which a format
    // computes once.
    for (const auto& [k, f] : formats_)
        if (k == key) return f;
    if (formats_.size() >= 64) formats_.clear();
    QTextCharFormat f;
    const auto font = fonts_.find(key.font);
    const QString family = font != fonts_.end() && !font->second.name.empty()
                               ? QString::fromStdString(font->second.name)
                               : defaultFamily_;
    if (!family.isEmpty()) f.setFontFamilies(QStringList{family});
    f.setFontPointSize(key.halfPoints / 2.0);
    if (key.bold) f.setFontWeight(QFont::Bold);
    if (key.italic) f.setFontItalic(true);
    if (key.underline) f.setFontUnderline(true);
    if (key.strike) f.setFontStrikeOut(true);
    if (key.color >= 0) {
        const Color& c = colors_[key.color];
        f.setForeground(QColor(c.r, c.g, c.b));
    }
    formats_.emplace_back(key, f);
    return formats_.back().second;
}

void Reader::appendToEntry(char32_t c) {
    if (entryName_.size() < kMaxFontNameBytes) platform::appendUtf8(c, entryName_);
}

// A high surrogate in a font name that no low surrogate followed is U+FFFD.
void Reader::dropEntrySurrogate() {
    if (!entryHigh_) return;
    entryHigh_ = 0;
    appendToEntry(platform::kReplacementCharacter);
}

void Reader::finishFontEntry() {
    dropEntrySurrogate();
    if (entryFont_ == INT_MIN) {
        entryBytes_.clear();
        entryName_.clear();
        entryCharsetCodePage_ = entryCpg_ = 0;
        return;
    }
    const int cp = entryCodePage();
    decoders_.append(cp == 0 ? ansiCodePage_ : cp, entryBytes_, entryName_);
    // Bytes can decode to more UTF-8 than they were: hold the decoded name to the bound, at a
    // character boundary, so that a name reads the same however it was written (bytes or \uN).
    if (entryName_.size() > kMaxFontNameBytes) {
        std::size_t cut = kMaxFontNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(entryName_[cut]) & 0xC0) == 0x80)
            --cut;
        entryName_.resize(cut);
    }
    std::string_view name = entryName_;
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    fonts_[entryFont_] = Font{std::string(name), cp};
    formats_.clear();
    entryFont_ = INT_MIN;
    entryCharsetCodePage_ = entryCpg_ = 0;
    entryBytes_.clear();
    entryName_.clear();
}

void Reader::finishColorEntry() {
    colors_.push_back(entryColor_);
    formats_.clear();
    entryColor_ = {};
}

void Reader::finish() {
    flushBytes();
    dropSurrogate();
    // The paragraph mark that ends the last paragraph does not open another one.
    if (pendingBreaks_ > 0) --pendingBreaks_;
    if (pendingBreaks_ > 0 && runText_.empty()) runKey_ = westernKey();
    appendBreaks();
    flushRun();
}

} // namespace

bool readRtf(std::string_view bytes, QTextDocument& doc) {
    doc.clear();
    std::size_t p = 0;
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t' || bytes[p] == '\r' ||
                                bytes[p] == '\n' || bytes[p] == '\f' || bytes[p] == '\v'))
        ++p;
    if (bytes.substr(p, 5) != "{\\rtf") return false;

    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    {
        // One edit block: the document and its layout take the whole page as one change.
        QTextCursor block(&doc);
        block.beginEditBlock();
        Reader reader(doc);
        reader.run(bytes, p + 1);
        block.endEditBlock();
    }
    doc.setUndoRedoEnabled(undo);
    return true;
}

} // namespace notes
