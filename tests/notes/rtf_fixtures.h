// The committed RTF pages and what they must read as.
#pragma once

#include "rtf_blocks.h"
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

// A paragraph format: alignment, indents (left, right, first line) and spacing (before, after).
inline notes::rtf::ParagraphValues pf(notes::rtf::Align align, int left = 0, int right = 0,
                                      int first = 0, int before = 0, int after = 0) {
    notes::rtf::ParagraphValues p;
    p.align = align;
    p.left = left;
    p.right = right;
    p.first = first;
    p.before = before;
    p.after = after;
    return p;
}

// richedit_paragraphs.rtf: a page as the rich-edit control (Msftedit) writes paragraph formats,
// both list kinds it makes, raised, lowered and highlighted text, hidden text, and a picture of
// each kind it holds: PNG in {\*\shppict} with its {\nonshppict} metafile, JPEG as \bin data,
// a DIB, a device-dependent bitmap, a metafile and an enhanced metafile.
inline std::vector<Block> richEditParagraphBlocks() {
    using notes::rtf::Align;
    using notes::rtf::TabKind;
    notes::rtf::ParagraphValues hanging = pf(Align::Justify, 1440, 720, -720, 120, 240);
    hanging.line = 360;
    hanging.lineMultiple = true;
    notes::rtf::ParagraphValues tabs;
    for (auto [twips, kind] : {std::pair{720, TabKind::Left},
                               {2880, TabKind::Center},
                               {5040, TabKind::Right},
                               {6480, TabKind::Decimal}})
        tabs.addTab({twips, kind});
    notes::rtf::ParagraphValues exactly;
    exactly.line = -300;
    const notes::rtf::ParagraphValues item = pf(Align::Left, 360, 0, -360);
    return {
        para("가운데", pf(Align::Center)),
        para("오른쪽", pf(Align::Right)),
        para("내어쓰기 hanging", hanging),
        para("a\tb\tc\t1.5", tabs),
        para("exactly 15 points", exactly),
        para("첫째", item, "bullet 1"),
        para("둘째", item, "bullet 1"),
        para("하나", item, "decimal 1"),
        para("둘", item, "decimal 1"),
        para("alpha", item, "lower-alpha 1"),
        para("roman", item, "upper-roman 1"),
        para("x2 H2O raised lowered 형광펜 back{v:숨은 hidden}shown"),
        para("[png 360x240][jpeg 240x180][bmp 120x60][bmp 120x30][wmf 1440x720][emf 1440x1440]"),
    };
}

// libreoffice_paragraphs.rtf is what LibreOffice 7.4 writes for libreoffice_paragraphs.fodt:
// its lists come as \listtable, \ls and \ilvl with {\listtext} markers, nested ones
// included; small.png and small.jpg are its pictures.
inline std::vector<Block> libreOfficeParagraphBlocks() {
    using notes::rtf::Align;
    const notes::rtf::ParagraphValues item = pf(Align::Left, 720, 0, -360);
    const notes::rtf::ParagraphValues nested = pf(Align::Left, 1440, 0, -360);
    return {
        para("가운데 centred", pf(Align::Center)),
        para("오른쪽 right", pf(Align::Right)),
        para("내어쓰기 a hanging indent", pf(Align::Justify, 1440, 720, -720, 144, 288)),
        para("첫째 bullet", item, "bullet 1"),
        para("nested 안", nested, "bullet 2"),
        para("둘째 bullet", item, "bullet 1"),
        para("하나 one", item, "decimal 1"),
        para("둘 two", item, "decimal 1"),
        para("가 nested", nested, "lower-alpha 2"),
        para("x2 H2O 형광펜 marked"),
        para("그림 [png 359x240] and [jpeg 480x360]"),
    };
}

} // namespace rtf_support
