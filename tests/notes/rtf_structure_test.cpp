// The RTF reader beyond runs of text: paragraph formats, both kinds of list, the character
// formats past the seven, hidden text and pictures; and what a page of them becomes when saved.
#include "notes/rtf_builder.h"
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "rtf_blocks.h"
#include "rtf_fixtures.h"
#include "rtf_support.h"

#include <QCryptographicHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace rtf_support;
using notes::rtf::Align;
using notes::rtf::ListValues;
using notes::rtf::ParagraphValues;
using notes::rtf::Picture;
using notes::rtf::PictureKind;
using notes::rtf::TabKind;
using notes::rtf::Vertical;

namespace {

// A page with 굴림 (\f0), Symbol (\f1) and colours 1 red, 2 yellow.
std::string page(const std::string& body) {
    return R"({\rtf1\ansi\ansicpg949\deff0{\fonttbl{\f0\fnil\fcharset129 \'b1\'bc\'b8\'b2;})"
           R"({\f1\fnil\fcharset2 Symbol;}}{\colortbl ;\red255\green0\blue0;\red255\green255\blue0;})" +
           body + "}";
}

// The blocks of a page: `body` in page(), or a whole page when it starts with {\rtf.
std::vector<Block> blocks(const std::string& body) {
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(body.rfind("{\\rtf", 0) == 0 ? body : page(body), doc));
    return blocksOf(doc);
}

struct Case {
    const char* name;
    std::string body;
    std::vector<Block> blocks;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks(c.body), c.blocks) << c.body;
    }
}

ParagraphValues withLine(int line, bool multiple) {
    ParagraphValues p;
    p.line = line;
    p.lineMultiple = multiple;
    return p;
}

ParagraphValues withTabs(std::initializer_list<notes::rtf::TabStop> tabs) {
    ParagraphValues p;
    for (const auto& t : tabs)
        p.addTab(t);
    return p;
}

TEST(RtfParagraphs, FormatsAsTheParagraphMarkFindsThem) {
    check({
        {"alignments; \\pard goes back to the defaults",
         R"(\qc a\par\qr b\par\qj c\par\pard d)",
         {para("a", pf(Align::Center)), para("b", pf(Align::Right)), para("c", pf(Align::Justify)),
          para("d")}},
        {"the format in force at the paragraph mark", R"(\qc a\ql\par b)", {para("a"), para("b")}},
        {"a group keeps its paragraph formats",
         R"({\qc a\par}b)",
         {para("a", pf(Align::Center)), para("b")}},
        {"the last paragraph takes the formats at the end",
         R"(a\par\qc b)",
         {para("a"), para("b", pf(Align::Center))}},
        {"indents and spacing, \\lin and \\rin too",
         R"(\li720\ri360\fi-360\sb100\sa200 a\par\pard\lin1440\rin720 b)",
         {para("a", pf(Align::Left, 720, 360, -360, 100, 200)),
          para("b", pf(Align::Left, 1440, 720))}},
        {"lengths are held to 22 inches; spacing is never negative",
         R"(\li99999999\fi-99999999\sb-5 a)",
         {para("a", pf(Align::Left, 31680, 0, -31680))}},
        {"line spacing: multiple, at least, exactly, single",
         R"(\sl360\slmult1 a\par\pard\sl300\slmult0 b\par\pard\sl-240 c\par\pard\sl0 d)",
         {para("a", withLine(360, true)), para("b", withLine(300, false)),
          para("c", withLine(-240, false)), para("d")}},
        {"tab stops in order; one at the place of another replaces it",
         R"(\tx2880\tqr\tx720\tqc\tx1440\tqdec\tx720 a\tab b)",
         {para(
             "a\tb",
             withTabs({{720, TabKind::Decimal}, {1440, TabKind::Center}, {2880, TabKind::Left}}))}},
        {"empty paragraphs keep their formats",
         R"(\qc\par\qr\par)",
         {para("", pf(Align::Center)), para("", pf(Align::Right))}},
    });
}

TEST(RtfParagraphs, AtMostThirtyTwoTabStops) {
    std::string body;
    for (int i = 1; i <= 40; ++i)
        body += "\\tx" + std::to_string(i * 100);
    const std::vector<Block> b = blocks(body + " a");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].format.tabCount, 32);
    EXPECT_EQ(b[0].format.tabs[31].twips, 3200);
}

TEST(RtfLists, RichEditLists) {
    const ParagraphValues item = pf(Align::Left, 360, 0, -360);
    check({
        {"bullets: the marker is not text; items keep their list until \\pard",
         R"(\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li360 a\par)"
         R"({\pntext\f1\'b7\tab}b\par\pard c)",
         {para("a", item, "bullet 1"), para("b", item, "bullet 1"), para("c")}},
        {"numbering styles",
         R"({\*\pn\pnlvlbody\pndec}a\par{\*\pn\pnlvlbody\pnlcltr}b\par{\*\pn\pnlvlbody\pnucltr}c\par)"
         R"({\*\pn\pnlvlbody\pnlcrm}d\par{\*\pn\pnlvlbody\pnucrm}e\par{\*\pn\pnlvlbody}f)",
         {para("a", {}, "decimal 1"), para("b", {}, "lower-alpha 1"),
          para("c", {}, "upper-alpha 1"), para("d", {}, "lower-roman 1"),
          para("e", {}, "upper-roman 1"), para("f", {}, "decimal 1")}},
        {"levels; \\pnlvlN without a style is a bullet",
         R"({\*\pn\pnlvl2}a\par{\*\pn\pnlvl3\pnucltr}b\par{\*\pn\pnlvl99\pndec}c)",
         {para("a", {}, "bullet 2"), para("b", {}, "upper-alpha 3"), para("c", {}, "decimal 9")}},
        {"a continued paragraph is no item",
         R"({\*\pn\pnlvlblt}a\par{\*\pn\pnlvlcont}b)",
         {para("a", {}, "bullet 1"), para("b")}},
        {"{\\pntext} alone makes no list", R"({\pntext 1.\tab}a)", {para("a")}},
    });
}

// The marker Qt shows for each item of the page's first list.
std::vector<std::string> markers(const std::string& body) {
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(page(body), doc));
    std::vector<std::string> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out.push_back(b.textList() ? b.textList()->itemText(b).toStdString() : "-");
    return out;
}

TEST(RtfLists, NumbersAsTheItemsRun) {
    // Text around the number; a paragraph outside the list ends it.
    EXPECT_EQ(markers(R"({\*\pn\pnlvlbody\pndec\pnstart1{\pntxtb (}{\pntxta )}}a\par b\par)"
                      R"(\pard c\par{\*\pn\pnlvlbody\pndec{\pntxta .}}d)"),
              (std::vector<std::string>{"(1)", "(2)", "-", "1."}));
    // LibreOffice's lists: a nested item leaves the outer list going on.
    const std::string table =
        R"({\*\listtable{\list{\listlevel\levelnfc0\levelstartat1{\leveltext \'02\'00.;})"
        R"({\levelnumbers\'01;}}{\listlevel\levelnfc4{\leveltext \'03(\'01);}{\levelnumbers\'02;}})"
        R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})";
    EXPECT_EQ(markers(table + R"(\ls1\ilvl0 a\par\ilvl1 b\par\ilvl1 c\par\ilvl0 d)"),
              (std::vector<std::string>{"1.", "(a)", "(b)", "2."}));
}

// A level that changes its look under one outer list (another list's items nested in it) is
// another list of the list tables; the outer list's next item goes back to its own, so that
// a save keeps it one list with its numbers going on.
TEST(RtfLists, AnOuterListGoesOnPastANestedLevelOfAnotherLook) {
    const auto level = [](const char* nfc, const char* text) {
        return std::string(R"({\listlevel\levelnfc)") + nfc + R"({\leveltext )" + text + ";}}";
    };
    const std::string table = R"({\*\listtable{\list)" + level("0", R"(\'02\'00.)") +
                              level("23", R"(\'01\u8226 ?)") + R"(\listid1}{\list)" +
                              level("0", R"(\'02\'00.)") + level("4", R"(\'02\'01))") +
                              R"(\listid2}}{\*\listoverridetable{\listoverride\listid1\ls1})" +
                              R"({\listoverride\listid2\ls2}})";
    const std::string body = table + R"(\ls1\ilvl0 a\par\ls1\ilvl1 b\par\ls2\ilvl1 c\par)" +
                             R"(\ls1\ilvl0 d\par\ls1\ilvl0 e)";
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(body), doc));
    const auto shown = [](const QTextDocument& d) {
        std::vector<std::string> out;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            out.push_back(b.textList() ? b.textList()->itemText(b).toStdString() : "-");
        return out;
    };
    const std::vector<std::string> first = shown(doc);
    ASSERT_EQ(first[0], "1.");
    EXPECT_EQ(first[2], "a)");
    EXPECT_EQ(first[3], "2.");
    EXPECT_EQ(first[4], "3.");
    const std::string saved = notes::writeRtf(doc);
    QTextDocument again;
    ASSERT_TRUE(notes::readRtf(saved, again));
    EXPECT_EQ(shown(again), first) << saved;
    EXPECT_EQ(again.findBlockByNumber(3).textList(), again.findBlockByNumber(0).textList())
        << "one list, as it was: " << saved;
    EXPECT_NE(saved.find(R"({\pntext\f0 2.\tab})"), std::string::npos) << saved;
    EXPECT_EQ(notes::writeRtf(again), saved);
}

TEST(RtfLists, LibreOfficeLists) {
    const std::string table =
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext \'01\u8226 ?;})"
        R"({\levelnumbers;}\fi-360\li720}{\listlevel\levelnfc2{\leveltext \'02\'01.;})"
        R"({\levelnumbers\'01;}\fi-360\li1440}{\listlevel\levelnfc255{\leveltext \'00;}}\listid1})"
        R"({\list{\listlevel\levelnfc3{\leveltext \'02\'00.;}}\listid2}})"
        R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
        R"({\listoverride\listid2\listoverridecount0\ls2}})";
    const ParagraphValues item = pf(Align::Left, 720, 0, -360);
    check({
        {"items of levels; {\\listtext} is not text",
         table + R"(\pard{\listtext\pard\plain \u8226\'95\tab}\ls1\ilvl0\li720\fi-360 a\par)"
                 R"(\pard{\listtext\pard\plain i.\tab}\ls1\ilvl1\li1440\fi-360 b\par)"
                 R"(\pard\ls2 c\par\pard d)",
         {para("a", item, "bullet 1"), para("b", pf(Align::Left, 1440, 0, -360), "lower-roman 2"),
          para("c", {}, "upper-alpha 1"), para("d")}},
        {"a level without a marker, a list the page does not define",
         table + R"(\ls1\ilvl2 a\par\pard\ls9 b)",
         {para("a"), para("b")}},
    });
}

// Each level of a list keeps its own bullet, as LibreOffice, Word and the rich-edit control
// write it (a symbol font's glyph is the bullet it shows), through a save; the rich-edit form
// beside the list tables shows it too.
TEST(RtfLists, EachLevelKeepsItsBullet) {
    const auto level = [](const char* text) {
        return std::string(R"({\listlevel\levelnfc23{\leveltext\'01)") + text + ";}}";
    };
    const std::string table = R"({\*\listtable{\list)" + level(R"(\u8226 ?)") +
                              level(R"(\u9702 ?)") + level(R"(\u9642 ?)") + level(R"(\u-3913 ?)") +
                              level("o") + level(R"(\u-3929 ?)") + level(R"(\u10003 ?)") +
                              R"(\listid1}}{\*\listoverridetable{\listoverride\listid1\ls1}})";
    std::string body = table;
    for (int i = 0; i < 7; ++i)
        body += R"(\pard\ls1\ilvl)" + std::to_string(i) + " item\\par";
    body += R"(\pard{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}rich\par)";
    body += R"(\pard{\*\pn\pnlvlblt{\pntxtb\u9642?}}square)";
    const std::vector<std::string> expected = {"•", "◦", "▪", "•", "◦", "▪", "✓", "•", "▪"};

    const auto bullets = [](const QTextDocument& doc) {
        std::vector<std::string> out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            out.push_back(notes::rtf::listValuesOf(b).value_or(ListValues{}).bullet);
        return out;
    };
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(body), doc));
    EXPECT_EQ(bullets(doc), expected);
    // The box shows ◦ and ▪ as its circle and square.
    EXPECT_EQ(doc.findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListCircle);
    EXPECT_EQ(doc.findBlockByNumber(2).textList()->format().style(), QTextListFormat::ListSquare);

    const std::string saved = notes::writeRtf(doc);
    QTextDocument again;
    ASSERT_TRUE(notes::readRtf(saved, again));
    EXPECT_EQ(bullets(again), expected);
    // The rich-edit control's markers: the Symbol font's bullet, or the glyph itself.
    EXPECT_NE(saved.find(R"({\pntext\f0 \u9702?\tab})"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"({\pntxtb \u10003?})"), std::string::npos) << saved;
    // The page's lists are three: the table's seven levels, and each rich-edit item, as the
    // box shows them (another list begins at a level, and another look).
    EXPECT_NE(saved.find(R"(\ls3)"), std::string::npos);
    EXPECT_EQ(saved.find(R"(\ls4)"), std::string::npos);
}

// A long list is shown as lists of at most kMaxListItems items (Qt's list costs the document
// work in its length for every item added), each marked as going on from the one before; a
// save writes one list again, its numbers going on, and so does a save of that.
TEST(RtfLists, ALongListIsWrittenAsOneList) {
    const std::size_t n = 2 * notes::rtf::kMaxListItems + 10;
    for (const char* kind : {R"({\*\pn\pnlvlbody\pndec{\pntxta .}})", R"(\ls1\ilvl0 )"}) {
        SCOPED_TRACE(kind);
        std::string body = R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}})"
                           R"(\listid1}}{\*\listoverridetable{\listoverride\listid1\ls1}})";
        for (std::size_t i = 0; i < n; ++i)
            body += std::string(i == 0 || kind[0] == '\\' ? "\\pard" : "") + kind + "item\\par";
        body += "\\pard after";
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(page(body), doc));
        ASSERT_EQ(doc.blockCount(), int(n) + 1);
        std::set<const QTextList*> lists;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (!b.textList()) continue;
            lists.insert(b.textList());
            ASSERT_EQ(notes::rtf::listValuesOf(b)->style, notes::rtf::ListStyle::Decimal);
        }
        EXPECT_EQ(lists.size(), 3u);
        EXPECT_FALSE(doc.begin().textList()->format().hasProperty(notes::rtf::kListContinues));
        EXPECT_TRUE(doc.findBlockByNumber(int(n) - 1)
                        .textList()
                        ->format()
                        .boolProperty(notes::rtf::kListContinues));

        const std::string saved = notes::writeRtf(doc);
        EXPECT_EQ(saved.find("\\ls2"), std::string::npos);
        EXPECT_NE(saved.find("{\\pntext\\f0 " + std::to_string(n) + ".\\tab}"), std::string::npos);
        QTextDocument again;
        ASSERT_TRUE(notes::readRtf(saved, again));
        EXPECT_EQ(blocksOf(again), blocksOf(doc));
        EXPECT_EQ(notes::writeRtf(again), saved);
    }
}

// Past kMaxPageListItems list items, the paragraphs of lists are paragraphs of no list with
// their indents, their text all kept.
TEST(RtfLists, PastTheBoundOfListItemsParagraphsKeepTheirIndents) {
    const std::size_t n = notes::rtf::kMaxPageListItems + 300;
    std::string body = R"({\*\pn\pnlvlbody\pndec{\pntxta .}}\li720\fi-360 )";
    for (std::size_t i = 0; i < n; ++i)
        body += "i\\par ";
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(body), doc));
    ASSERT_EQ(doc.blockCount(), int(n));
    std::size_t inLists = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList()) ++inLists;
        ASSERT_EQ(b.text(), "i");
        ASSERT_EQ(notes::rtf::paragraphValuesOf(b).left, 720);
    }
    EXPECT_EQ(inLists, notes::rtf::kMaxPageListItems);
    EXPECT_FALSE(doc.findBlockByNumber(int(n) - 1).textList());
}

TEST(RtfCharacters, BeyondTheSevenFormats) {
    struct C {
        const char* body;
        Vertical vertical;
        int raise;
        std::optional<platform::Rgb> background;
    };
    const platform::Rgb yellow{255, 255, 0};
    const C cases[] = {
        {R"(\super x)", Vertical::Super, 0, {}},
        {R"(\sub x)", Vertical::Sub, 0, {}},
        {R"(\super\nosupersub x)", Vertical::Normal, 0, {}},
        {R"(\super\super0 x)", Vertical::Normal, 0, {}},
        {R"(\up x)", Vertical::Normal, 6, {}},
        {R"(\dn12 x)", Vertical::Normal, -12, {}},
        {R"(\up6\up0 x)", Vertical::Normal, 0, {}},
        {R"(\up99999 x)", Vertical::Normal, 1000, {}},
        {R"(\highlight2 x)", Vertical::Normal, 0, yellow},
        {R"(\cb2 x)", Vertical::Normal, 0, yellow},
        {R"(\chcbpat2 x)", Vertical::Normal, 0, yellow},
        {R"(\highlight2\highlight0 x)", Vertical::Normal, 0, {}},
        {R"(\highlight9 x)", Vertical::Normal, 0, {}},
        {R"(\super\up6\highlight2\plain x)", Vertical::Normal, 0, {}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.body);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(page(std::string("\\f0 ") + c.body), doc));
        QTextCursor cursor(&doc);
        cursor.setPosition(1);
        const notes::rtf::CharValues v = notes::rtf::charValuesOf(cursor.charFormat(), QFont());
        EXPECT_EQ(v.vertical, c.vertical);
        EXPECT_EQ(v.raise, c.raise);
        EXPECT_EQ(v.background, c.background);
        EXPECT_EQ(textOf(doc), "x");
    }
}

TEST(RtfCharacters, HiddenTextIsKeptAndTakesNoText) {
    check({
        {"a hidden run", R"(\f0 a{\v secret}b)", {para("a{v:secret}b")}},
        {"\\v0 ends it; tabs and line breaks stay in it",
         R"(\f0\v x\tab y\line z\v0 shown)",
         {para("{v:x\ty\u2028z}shown")}},
        {"a paragraph mark in hidden text still ends the paragraph",
         R"(\f0{\v a\par b}c)",
         {para("{v:a}"), para("{v:b}c")}},
        {"a change of format is a new hidden run", R"(\f0{\v a\b b})", {para("{v:a}{v:b}")}},
        {"text keeps the font it was read in when a later table names the font anew",
         R"({\rtf1{\fonttbl{\f0 r}}{\v\f9 y\f0 1{\fonttbl{\f0}}}})",
         {para("{v:y}{v:1}")}},
        {"hidden text around a table is one object", R"({\rtf1\v e{\fonttbl}6})", {para("{v:e6}")}},
        {"two names of one colour are one format",
         R"({\rtf1{\colortbl;\red9\green9\blue9;\red9\green9\blue9;}{\v\cf1 a}{\v\cf2 b}})",
         {para("{v:ab}")}},
    });
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(R"(\f0 a{\v\b secret}b)"), doc));
    EXPECT_EQ(doc.toPlainText().toStdString(), "a\uFFFCb"); // the secret is no text of the box
    QTextCursor c(&doc);
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().objectType(), notes::rtf::kHiddenTextObject);
    EXPECT_EQ(fmtOf(c.charFormat()), fmt("굴림", 12).b()); // and keeps its formats
}

const std::string kPng = "89504e470d0a1a0a"; // a PNG's signature, as data that does not decode

std::vector<Picture> pictures(const std::string& body) {
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(page(body), doc));
    return picturesOf(doc);
}

TEST(RtfPictures, KindsDataAndSizes) {
    check({
        {"each kind, shown where it stands",
         R"(a{\pict\pngblip 00}{\pict\jpegblip 00}{\pict\dibitmap0 00}{\pict\wbitmap0 00})"
         R"({\pict\wmetafile8 00}{\pict\emfblip 00}b)",
         {para("a[png 1440x1440][jpeg 1440x1440][bmp 1440x1440][bmp 1440x1440][wmf 1440x1440]"
               "[emf 1440x1440]b")}},
        {"goal size, scaled",
         R"({\pict\pngblip\picw10\pich10\picwgoal600\pichgoal300\picscalex50\picscaley200 00})",
         {para("[png 300x600]")}},
        {"a bitmap's own size in pixels, a metafile's in hundredths of a millimetre",
         R"({\pict\pngblip\picw40\pich20 00}{\pict\wmetafile8\picw2540\pich1270 00})",
         {para("[png 600x300][wmf 1440x720]")}},
        {"sizes are held to 22 inches",
         R"({\pict\pngblip\picwgoal99999999\pichgoal1\picscaley1 00})",
         {para("[png 31680x1]")}},
        {"the picture for readers of pictures; its fallback is skipped",
         R"({\*\shppict{\pict{\*\picprop{\sp{\sn a}{\sv b}}}\pngblip 00}})"
         R"({\nonshppict{\pict\wmetafile8 00}})",
         {para("[png 1440x1440]")}},
        {"no data, an unknown kind, a skipped group: nothing",
         R"(a{\pict\pngblip\picw5 }{\pict\macpict 00}{\*\x{\pict\pngblip 00}}b)",
         {para("ab")}},
    });
}

TEST(RtfPictures, DataIsKeptAsItCame) {
    const std::string binary("\x00\x7f{}\\\r\n\xff", 8);
    const auto p = pictures("{\\pict\\pngblip 89 50\r\n4e4{\\*\\blipuid 0123}7 f}"
                            "{\\pict\\jpegblip\\bin8 " +
                            binary + "}");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].data, QByteArray("\x89\x50\x4e\x47", 4)); // spaces and line ends between
                                                             // digits, an odd digit dropped
    EXPECT_EQ(p[1].data, QByteArray::fromStdString(binary));
    EXPECT_EQ(p[1].kind, PictureKind::Jpeg);
    // Long data, in lines of an odd number of digits (a byte's two digits on two lines), in
    // both cases of hex letters, a stray letter among them skipped.
    QByteArray data;
    for (int i = 0; i < 100'000; ++i)
        data += static_cast<char>((i * 7919) % 251);
    std::string hex = data.toHex().toStdString();
    for (std::size_t i = 0; i < hex.size(); i += 3)
        hex[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    std::string lines;
    for (std::size_t i = 0; i < hex.size(); i += 77)
        lines += hex.substr(i, 77) + (i % 2 ? "\r\n" : "\n");
    lines.insert(lines.size() / 2, "x");
    const auto long_ = pictures("{\\pict\\pngblip\r\n" + lines + "}");
    ASSERT_EQ(long_.size(), 1u);
    EXPECT_EQ(long_[0].data, data);
    // The header values are kept as the page gave them.
    const auto h = pictures(R"({\pict\wbitmap0\picw8\pich2\wbmbitspixel1\wbmplanes1)"
                            R"(\wbmwidthbytes2\piccropl-15\piccropr30 f0000f00})");
    ASSERT_EQ(h.size(), 1u);
    using V = notes::rtf::PictureValue;
    EXPECT_EQ(h[0].value(V::KindParameter), 0);
    EXPECT_EQ(h[0].value(V::WidthBytes), 2);
    EXPECT_EQ(h[0].value(V::CropL), -15);
    EXPECT_EQ(h[0].value(V::CropR), 30);
    EXPECT_FALSE(h[0].value(V::GoalW));
}

TEST(RtfPictures, TheSamePictureTwiceIsKeptOnce) {
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page("{\\pict\\pngblip " + kPng + "}x{\\pict\\pngblip " + kPng +
                                    "}{\\pict\\pngblip\\picscalex50 " + kPng + "}"),
                               doc));
    QTextCursor c(&doc);
    std::vector<QString> names;
    for (int at : {1, 3, 4}) {
        c.setPosition(at);
        ASSERT_TRUE(c.charFormat().isImageFormat()) << at;
        names.push_back(c.charFormat().toImageFormat().name());
    }
    EXPECT_EQ(names[0], names[1]);
    EXPECT_NE(names[0], names[2]); // another header is another picture
}

} // namespace

namespace {

// Read, saved and read again, a page shows the same: text, character and block formats,
// lists, hidden text, pictures. (The fuzz target holds the reader and writer to this on
// arbitrary input; these are the cases it found, and one of each kind.)
TEST(RtfStructureRoundTrip, EveryPropertySurvivesASave) {
    const std::string bodies[] = {
        R"(\qc a\par\pard\qr\li-20\ri360\fi-720\sb5\sa10\sl-300 b\par\pard\qj\sl360\slmult1 c)",
        R"(\tx300\tqr\tx900\tqc\tx1200\tqdec\tx1500 a\tab b\par\pard\li720\fi-360\tx100 c\tab d)",
        // A tab stop far from the start of a line that a hanging indent moved far left.
        R"(\li-20\fi-72360\tqc\tx300\tx400\tx100 c\tab d)",
        // A list item without a first-line indent.
        R"({\*\pn\pnlvlblt}\li360 a\par b\par\pard c)",
        R"({\*\pn\pnlvlbody\pnstart3\pnucrm{\pntxtb (}{\pntxta )}}a\par{\*\pn\pnlvl2\pnlcltr}b)"
        R"(\par{\*\pn\pnlvlbody\pnucrm{\pntxtb (}{\pntxta )}}c)",
        R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext \'03<\'00>;}}{\listlevel\levelnfc23})"
        R"({\listlevel\levelnfc4{\leveltext \'02\'02;;}}\listid1}}{\*\listoverridetable)"
        R"({\listoverride\listid1\ls1}}\ls1 a\par\ilvl1 b\par\ilvl2 c\par\ilvl0 d\par\pard e)",
        R"(\f0 x{\super a}{\sub b}{\up c}{\dn12 d}{\highlight2\super e}{\v\b f\tab g}{\v h\par i}j)",
        // The lists are numbered as objects of the document the same way whatever the
        // builder did first.
        R"(\v{\pn}.{\fonttbl}f)",
        "a{\\pict\\pngblip\\picw2\\pich2 " + kPng + "}{\\pict\\wmetafile8\\picwgoal99 0100}" +
            R"({\pict\wbitmap0\picw8\pich1\wbmwidthbytes2 ff00}{\pict\jpegblip\bin2 )" +
            std::string("\xff\xd8", 2) + "}b",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        QTextDocument first;
        ASSERT_TRUE(notes::readRtf(page(body), first));
        const std::string saved = notes::writeRtf(first);
        QTextDocument second;
        ASSERT_TRUE(notes::readRtf(saved, second));
        EXPECT_EQ(blocksOf(second), blocksOf(first)) << saved;
        EXPECT_EQ(spansOf(second), spansOf(first));
        EXPECT_EQ(picturesOf(second), picturesOf(first));
        for (QTextBlock a = first.begin(), b = second.begin(); a.isValid() && b.isValid();
             a = a.next(), b = b.next())
            EXPECT_EQ(a.blockFormat(), b.blockFormat()) << a.blockNumber();
        EXPECT_EQ(notes::writeRtf(second), saved);
    }
}

} // namespace
