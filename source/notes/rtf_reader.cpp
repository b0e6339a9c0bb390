#include "notes/rtf_reader.h"

#include "notes/rtf_parser.h"
#include "platform/hex.h"
#include "platform/utf8.h"

#include <QTextCursor>
#include <algorithm>
#include <array>
#include <climits>

namespace notes {
namespace rtf {
namespace {

bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The bytes that end a stretch of plain text: braces, the backslash and line ends.
constexpr std::array<bool, 256> kEndsPlainText = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : {'{', '}', '\\', '\r', '\n'})
        ends[c] = true;
    return ends;
}();

// ASCII characters of text: the printable ones and the tab.
constexpr std::array<bool, 128> kAsciiText = [] {
    std::array<bool, 128> text{};
    for (unsigned char c = 0x20; c < 0x7F; ++c)
        text[c] = true;
    text['\t'] = true;
    return text;
}();

bool isAsciiText(unsigned char c) {
    return c < 0x80 && kAsciiText[c];
}

// Whether spaces, digits and punctuation take the Korean formats: they are in the script the
// page announced for them (LibreOffice says it for every run); else they go with the text
// before them in the paragraph, at its start with the kind of text the page announced.
bool weakIsAsian(const CharState& s, bool haveStrong, bool lastStrongAsian) {
    if (s.script != Script::Unset) return s.script == Script::Asian;
    return haveStrong ? lastStrongAsian : s.charSet == CharSet::Double;
}

} // namespace

Reader::Reader(QTextDocument& doc) : builder_(doc, fonts_, colors_) {
    stack_.emplace_back();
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
        } else if (top().dest == Dest::Picture && !skipping()) {
            // A picture's data: hex digits, line ends between them, read in one go.
            settleStar();
            const std::size_t e = picture_.hexRun(in, p);
            if (e == p) {
                literalBytes(in.substr(p, 1));
                ++p;
            } else {
                p = e;
            }
        } else {
            // A stretch of plain characters up to the next brace, backslash or line end.
            std::size_t e = p + 1;
            while (e < n && !kEndsPlainText[static_cast<unsigned char>(in[e])])
                ++e;
            literalBytes(in.substr(p, e - p));
            p = e;
        }
    }
    finish();
}

// A group that \* marks and whose first control word is not one this reader reads is skipped;
// so is one where anything else comes first.
void Reader::settleStar() {
    if (!top().starred) return;
    top().starred = false;
    top().dest = Dest::Skip;
}

void Reader::openGroup() {
    flushBytes();
    skip_ = 0;
    if (stack_.size() >= kMaxDepth) {
        ++excess_;
        return;
    }
    settleStar();
    stack_.push_back(stack_.back());
}

void Reader::closeGroup() {
    flushBytes();
    ++charVersion_;
    ++paraVersion_;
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
    stack_.pop_back();
    const bool inText = top().dest == Dest::Text;
    switch (dest) {
    case Dest::FontTable:
        fonts_.groupClosed();
        break;
    case Dest::ColorTable:
        colors_.groupClosed();
        break;
    case Dest::Pn:
        // The definition is a property of the paragraph around it.
        if (top().dest == Dest::Pn) break;
        if (const auto list = pn_.end())
            top().para.pn = keepPnList(*list);
        else
            top().para.pn = -1;
        break;
    case Dest::Picture:
        if (top().dest == Dest::Picture) break;
        if (top().dest == Dest::ShapeValue || top().dest == Dest::ShapeResult) {
            if (auto picture = picture_.end()) shapePicture(std::move(*picture));
            break;
        }
        if (auto picture = picture_.end(); picture && inText) {
            if (builder_.paragraphFull()) paragraph();
            builder_.picture(*picture, westernKey());
        }
        break;
    case Dest::Shape:
        // The group that began the shape (not one inside it) ends it.
        if (top().dest != Dest::Shape) shapeClosed();
        break;
    default:
        break;
    }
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
            // Binary data: a picture's data, or jumped over; never read as RTF.
            flushBytes();
            if (skip_ > 0) --skip_;
            const std::size_t length = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
            const std::size_t end = std::min(n, q + length);
            if (!skipping() && top().dest == Dest::Picture) picture_.binary(in.substr(q, end - q));
            return end;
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
    symbol(c);
    return q;
}

void Reader::symbol(unsigned char c) {
    if (c == '\\' || c == '{' || c == '}') {
        byte(c, false);
        return;
    }
    flushBytes();
    if (c == '*') {
        // An ignorable destination: read only when this reader knows its name.
        if (excess_ > 0) {
            if (excessSkip_ == 0) excessSkip_ = excess_;
        } else if (stack_.size() > 1) {
            top().starred = true;
        }
        return;
    }
    settleStar();
    if (skipping() || top().dest != Dest::Text) return;
    switch (c) {
    case '~':
        emitCodePoint(0x00A0);
        break;
    case '_':
        emitCodePoint(0x2011);
        break;
    case '\r':
    case '\n':
        paragraph();
        break;
    default:
        break; // \- (optional hyphen), \: and \| show nothing
    }
}

void Reader::literalBytes(std::string_view bytes) {
    settleStar();
    if (skipping()) return;
    switch (top().dest) {
    case Dest::Text:
        // ASCII is itself in every code page, and no byte waits for it as the second of a
        // pair: it is text as it stands.
        if (bytes_.empty() && platform::isAscii(bytes)) {
            pageText(bytes);
            break;
        }
        [[fallthrough]];
    case Dest::LevelText:
    case Dest::PnBefore:
    case Dest::PnAfter:
        bytes_.append(bytes);
        break;
    case Dest::FontTable:
        for (char c : bytes)
            fonts_.byte(static_cast<unsigned char>(c), false);
        break;
    case Dest::ColorTable:
        for (char c : bytes)
            colors_.byte(static_cast<unsigned char>(c), false);
        break;
    case Dest::Picture:
        picture_.hex(bytes);
        break;
    case Dest::ShapeName:
        shapeName(bytes);
        break;
    default:
        break;
    }
}

// One byte of text; `escaped` when it came as \'hh (an escaped ';' does not end a font name).
void Reader::byte(unsigned char c, bool escaped) {
    settleStar();
    if (skipping()) return;
    switch (top().dest) {
    case Dest::Text:
    case Dest::LevelText:
    case Dest::PnBefore:
    case Dest::PnAfter:
        bytes_ += static_cast<char>(c);
        break;
    case Dest::FontTable:
        fonts_.byte(c, escaped);
        break;
    case Dest::ColorTable:
        colors_.byte(c, escaped);
        break;
    case Dest::ShapeName:
        shapeName(std::string_view(reinterpret_cast<const char*>(&c), 1));
        break;
    default:
        break;
    }
}

// Text of a shape property's name (\sn); names are short ASCII words.
void Reader::shapeName(std::string_view bytes) {
    std::string& name = shapes_.back().propertyName;
    for (const char c : bytes)
        if (c != ' ' && name.size() < 64) name += c;
}

void Reader::flushBytes() {
    if (bytes_.empty()) return;
    std::string text;
    decoders_.append(textCodePage(), bytes_, text);
    bytes_.clear();
    textArrived(text);
}

// Decoded text, for the group it belongs to.
void Reader::textArrived(std::string_view utf8) {
    switch (top().dest) {
    case Dest::Text:
        pageText(utf8);
        break;
    case Dest::LevelText:
        lists_.levelText(utf8);
        break;
    case Dest::PnBefore:
    case Dest::PnAfter:
        pn_.text(top().dest == Dest::PnBefore, utf8);
        break;
    default:
        break;
    }
}

void Reader::unicode(int value) {
    skip_ = top().uc;
    long long v = value;
    if (v < 0) v += 65536;
    if (v < 0 || v > 0x10FFFF) v = platform::kReplacementCharacter;
    const Dest dest = top().dest;
    if (dest == Dest::FontTable) {
        fonts_.unicode(static_cast<char32_t>(v));
        return;
    }
    if (dest != Dest::Text) {
        if (v >= 0xD800 && v <= 0xDFFF) v = platform::kReplacementCharacter;
        std::string utf8;
        platform::appendUtf8(static_cast<char32_t>(v), utf8);
        textArrived(utf8);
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

// Decoded text of the page: every character as emitCodePoint() takes it. Between control
// words the formats stay the same, so a character that append() would only add to the run
// being read goes there at once, and a stretch of such ASCII characters at once too.
void Reader::pageText(std::string_view utf8) {
    dropSurrogate();
    const Keys& k = keys();
    const CharState& s = top().ch;
    std::size_t room = 0;     // characters that may still go on the run at once
    bool roomIsAsian = false; // the kind of text that room is for
    const std::size_t n = utf8.size();
    std::size_t pos = 0;
    while (pos < n) {
        if (room > 0 && static_cast<unsigned char>(utf8[pos]) < 0x80) {
            // ASCII: the tab and the printable characters are text; letters are Latin, the
            // others weak (as isAsian() has them).
            const std::size_t end = pos + std::min(room, n - pos);
            std::size_t e = pos;
            if (!roomIsAsian && (s.script == Script::Western ||
                                 (s.script == Script::Unset && haveStrong_ && !lastStrongAsian_))) {
                // Western text whose weak characters are Western too: every ASCII character of
                // text goes on, and a letter among them makes the last strong kind Western.
                while (e < end && isAsciiText(static_cast<unsigned char>(utf8[e])))
                    ++e;
                if (!haveStrong_ || lastStrongAsian_) {
                    const auto letter = [](char c) {
                        return isLetter(static_cast<unsigned char>(c));
                    };
                    if (std::any_of(utf8.begin() + pos, utf8.begin() + e, letter)) {
                        haveStrong_ = true;
                        lastStrongAsian_ = false;
                    }
                }
            } else {
                bool haveStrong = haveStrong_, lastStrongAsian = lastStrongAsian_;
                for (; e < end; ++e) {
                    const unsigned char c = static_cast<unsigned char>(utf8[e]);
                    if (!isAsciiText(c)) break;
                    if (isLetter(c)) {
                        if (roomIsAsian) break;
                        lastStrongAsian = false;
                        haveStrong = true;
                    } else {
                        if (weakIsAsian(s, haveStrong, lastStrongAsian) != roomIsAsian) break;
                    }
                }
                haveStrong_ = haveStrong;
                lastStrongAsian_ = lastStrongAsian;
            }
            if (e > pos) {
                builder_.appendToRun(utf8.substr(pos, e - pos));
                room -= e - pos;
                pos = e;
                continue;
            }
        }
        const char32_t cp = platform::nextCodePoint(utf8, pos);
        if (!isPageCharacter(cp)) continue;
        if (cp == 0x2029) {
            paragraph();
            room = 0;
            continue;
        }
        const bool asian = isAsian(cp);
        if (room > 0 && asian == roomIsAsian) {
            builder_.appendToRun(cp);
            --room;
            continue;
        }
        const RunKey& key = asian ? k.asian : k.western;
        if (builder_.paragraphFull(key)) paragraph();
        builder_.append(key, cp);
        room = builder_.roomInRun(key);
        roomIsAsian = asian;
    }
}

// Whether a character of text takes the Korean formats; the kind of text it is tells the
// spaces, digits and punctuation after it which to take.
bool Reader::isAsian(char32_t cp) {
    const TextKind kind = textKind(cp);
    if (kind == TextKind::Weak) {
        return weakIsAsian(top().ch, haveStrong_, lastStrongAsian_);
    }
    lastStrongAsian_ = kind == TextKind::Asian;
    haveStrong_ = true;
    return lastStrongAsian_;
}

void Reader::emitCodePoint(char32_t cp) {
    dropSurrogate();
    if (!isPageCharacter(cp)) return;
    if (cp == 0x2029) {
        paragraph();
        return;
    }
    const RunKey& key = isAsian(cp) ? asianKey() : westernKey();
    // A paragraph that holds as much as the box lays out at once goes on in a new one.
    if (builder_.paragraphFull(key)) paragraph();
    builder_.append(key, cp);
}

// A high surrogate from \uN that no low surrogate followed shows as U+FFFD.
void Reader::dropSurrogate() {
    if (!highSurrogate_) return;
    highSurrogate_ = 0;
    emitCodePoint(platform::kReplacementCharacter);
}

void Reader::paragraph() {
    dropSurrogate();
    if (paragraphSeen_ == paraVersion_ || lastParagraph_ == top().para) {
        builder_.endParagraphAsBefore(westernKey());
    } else {
        lastParagraph_ = top().para;
        builder_.endParagraph(pageParagraph(), westernKey());
    }
    paragraphSeen_ = paraVersion_;
    haveStrong_ = false;
}

void Reader::finish() {
    flushBytes();
    dropSurrogate();
    builder_.finish(pageParagraph(), westernKey());
}

} // namespace rtf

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
        // One edit block: the document (and a layout, if it has one) take the page as one
        // change.
        QTextCursor block(&doc);
        block.beginEditBlock();
        rtf::Reader reader(doc);
        reader.run(bytes, p + 1);
        block.endEditBlock();
    }
    doc.setUndoRedoEnabled(undo);
    return true;
}

} // namespace notes
