// The RTF reader: small pages against the text and formats they must give, and bad input.
#include "notes/rtf_reader.h"

#include "notes/pages.h"
#include "notes/rtf_builder.h"
#include "notes/rtf_writer.h"
#include "rtf_support.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rtf_support;

namespace {

// A page with the fonts and colours of the table below: \f0 굴림 (Korean), \f1 Arial (Western),
// colour 1 red, colour 2 blue.
std::string page(const std::string& body) {
    return R"({\rtf1\ansi\ansicpg949\deff0{\fonttbl{\f0\fnil\fcharset129 \'b1\'bc\'b8\'b2;})"
           R"({\f1\fswiss\fcharset0 Arial;}})"
           R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})" +
           body + "}";
}

Fmt G(double size = 12) {
    return fmt("굴림", size);
}
Fmt A(double size = 12) {
    return fmt("Arial", size);
}

struct Case {
    const char* name;
    std::string rtf; // a body for page(), or a whole page when it starts with {\rtf
    std::vector<Span> spans;
};

std::vector<Span> read(const std::string& rtf) {
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(rtf, doc));
    return spansOf(doc);
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rtf = c.rtf.rfind("{\\rtf", 0) == 0 ? c.rtf : page(c.rtf);
        EXPECT_EQ(read(rtf), c.spans) << rtf;
    }
}

TEST(RtfReader, DecodesCodePage949ByFontCharacterSet) {
    check({
        {"double-byte characters over two escapes", R"(\f0\'b0\'a1\'b3\'aa)", {{"가나", G()}}},
        {"escaped lead byte, literal trail byte", R"(\f0\'81A)", {{"갂", G()}}},
        {"literal double-byte characters", "\\f0 \xb0\xa1", {{"가", G()}}},
        {"charset 0 and 129 decode the same bytes apart",
         R"(\f1\'b0\'a1\f0\'b0\'a1)",
         {{"°¡", A()}, {"가", G()}}},
        {"a duplicate Hanja stays a compatibility ideograph", R"(\f0\'cb\'d0)", {{"\uF900", G()}}},
        {"\\cpg on a font wins over its charset",
         R"({\rtf1\ansi{\fonttbl{\f0\fcharset0\cpg949 X;}}\f0\'b0\'a1})",
         {{"가", fmt("X", 12)}}},
        {"a font without charset takes \\ansicpg",
         R"({\rtf1\ansi\ansicpg949{\fonttbl{\f0 X;}}\f0\'b0\'a1})",
         {{"가", fmt("X", 12)}}},
        {"no \\ansicpg is code page 1252",
         R"({\rtf1\ansi{\fonttbl{\f0 X;}}\f0\'b0\'a1})",
         {{"°¡", fmt("X", 12)}}},
        {"font names in code page 949, \\falt left out, flat tables",
         R"({\rtf1\ansi{\fonttbl\f0\fcharset129 \'b9\'d9\'c5\'c1;\f1 Liberation Serif{\*\falt Times};)"
         R"(\f2 Arial}\f0 a\f1 b\f2 c})",
         {{"a", fmt("바탕", 12)}, {"b", fmt("Liberation Serif", 12)}, {"c", fmt("Arial", 12)}}},
    });
}

TEST(RtfReader, UnicodeEscapesAndTheirFallbacks) {
    check({
        {"\\u is signed 16 bits", R"(\f0\u-21504?\u-3921?)", {{"가\uF0AF", G()}}},
        {"a surrogate pair is one character", R"(\f0\u-10179?\u-8704?)", {{"😀", G()}}},
        {"a lone high surrogate", R"(\f0\u-10179?x)", {{"\uFFFDx", G()}}},
        {"\\uc2 skips two characters", R"(\f0\uc2\u44032??x)", {{"가x", G()}}},
        {"an escape is one fallback character", R"(\f0\uc2\u44032\'b0\'a1x)", {{"가x", G()}}},
        {"a closing brace ends the skipping", R"(\f0{\uc3\u44032?}ab)", {{"가ab", G()}}},
        {"\\uc belongs to the group", R"(\f0{\uc0\u44032}\u45208?x)", {{"가나x", G()}}},
        {"\\uc0 skips nothing", R"(\f0\uc0\u44032 x)", {{"가x", G()}}},
        {"a font name with \\u",
         R"({\rtf1{\fonttbl{\f0 \u44032?B;}}\f0 a})",
         {{"a", fmt("가B", 12)}}},
        {"a font name with a surrogate pair and a lone one",
         R"({\rtf1{\fonttbl{\f0 \u-10179?\u-8704?X\u-10179?Y;}}\f0 a})",
         {{"a", fmt("😀X\uFFFDY", 12)}}},
    });
}

TEST(RtfReader, SkipsWhatIsNotText) {
    check({
        {"unknown \\* destination", R"(\f0 a{\*\foo hidden {nested} more}b)", {{"ab", G()}}},
        {"a picture of a kind that is not kept",
         R"(\f0 a{\pict\macpict 89504e470d0a}b)",
         {{"ab", G()}}},
        {"the fallback picture for readers without pictures",
         R"(\f0 a{\nonshppict{\pict\wmetafile8 0100}}b)",
         {{"ab", G()}}},
        {"object with its result",
         R"(\f0 a{\object\objemb{\*\objdata 0102}{\result{\pict 00}}}b)",
         {{"ab", G()}}},
        {"\\bin data is jumped over, braces in it too",
         R"(\f0 a{\pict\bin8 }visible}b)",
         {{"ab", G()}}},
        {"\\bin in text", R"(\f0 a\bin3 xyzb)", {{"ab", G()}}},
        {"stylesheet, information, field instruction",
         R"(\f0{\stylesheet{\s0 Normal;}}{\info{\title T}}{\field{\*\fldinst HYPERLINK "x"})"
         R"({\fldrslt link}})",
         {{"link", G()}}},
        {"unknown control words", R"(\f0\foo a\bar1 b\zzz-3 c)", {{"abc", G()}}},
    });
}

TEST(RtfReader, CharacterFormats) {
    const Fmt auto12 = G();
    check({
        {"colour table with the automatic entry",
         R"(\f0\cf1 r\cf2 b\cf0 a\cf9 x)",
         {{"r", G().c(255, 0, 0)}, {"b", G().c(0, 0, 255)}, {"ax", auto12}}},
        {"colour table without the automatic entry",
         R"({\rtf1{\fonttbl{\f0 X;}}{\colortbl\red0\green128\blue0;}\f0\cf0 g})",
         {{"g", fmt("X", 12).c(0, 128, 0)}}},
        {"\\fs counts half points", R"(\f0\fs21 a\fs18 b)", {{"a", G(10.5)}, {"b", G(9)}}},
        {"toggles on and off",
         R"(\f0\b\i\ul\strike a\b0 b\ulnone c\strike0 d\i0 e)",
         {{"a", G().b().i().u().s()},
          {"b", G().i().u().s()},
          {"c", G().i().s()},
          {"d", G().i()},
          {"e", G()}}},
        {"underline kinds; \\ulc is a colour",
         R"(\f0\uldb a\ul0 b\ulw c\ulnone\ulc1 d\striked1 e)",
         {{"a", G().u()}, {"b", G()}, {"c", G().u()}, {"d", G()}, {"e", G().s()}}},
        {"\\plain",
         R"(\f1\fs40\b\i\ul\strike\cf1 a\plain b)",
         {{"a", A(20).b().i().u().s().c(255, 0, 0)}, {"b", G()}}},
        {"groups restore formats",
         R"(\f0{\b a{\i\f1 b}c}d)",
         {{"a", G().b()}, {"b", A().b().i()}, {"c", G().b()}, {"d", G()}}},
    });
}

TEST(RtfReader, ParagraphsBreaksAndSymbols) {
    check({
        {"paragraphs, line breaks, tabs",
         R"(\f0 a\par b\line c\tab d\par)",
         {{"a\nb\u2028c\td", G()}}},
        {"the last paragraph mark opens no paragraph", R"(\f0 a\par\par)", {{"a\n", G()}}},
        {"CR and LF in the file are not text", "\\f0 a\r\nb\r\\\r\nc", {{"ab\nc", G()}}},
        {"symbols",
         R"(\f0\{\}\\\~\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet\-x)",
         {{"{}\\\u00A0—–‘’“”•x", G()}}},
    });
}

// LibreOffice gives the formats of Korean text as associated properties after \dbch, and
// applies \f to Western text only.
TEST(RtfReader, AssociatedPropertiesForKoreanText) {
    check({
        {"after \\dbch",
         R"(\rtlch\af1\afs40\ab\ai \ltrch\loch\f1\fs20\hich\af1\dbch\af0\afs28\ab \'b0\'a1\'b3\'aa abc)",
         {{"가나 ", G(14).b()}, {"abc", A(10)}}},
        {"\\plain resets them",
         R"(\dbch\af0\afs28\ab\ai \'b0\'a1\plain\'b3\'aa)",
         {{"가", G(14).b().i()}, {"나", G()}}},
        {"Korean bytes take the \\dbch font's code page",
         R"(\f1\dbch\af0 \'b0\'a1)",
         {{"가", G()}}},
        {"weak characters at a paragraph start follow the announced kind",
         R"(\f1\dbch\af0\afs28 1\'b0\'a1\par\loch 2a)",
         {{"1가\n", G(14)}, {"2a", A()}}},
        {"\\i and \\b apply to Korean text without \\ai, \\ab",
         R"(\f1\dbch\af0\afs28\i\b \'b0\'a1)",
         {{"가", G(14).b().i()}}},
    });
}

// Spaces, digits and punctuation are in the script the page announces for them (\loch and
// \hich Western, \dbch Korean), as LibreOffice says it for every run: "(", ")" and "—" of
// Western runs between Korean ones keep the Western font, through a save.
TEST(RtfReader, EachScriptKeepsItsFont) {
    const std::string body = R"(\pard\plain\hich\af1\loch\f1\dbch\af0 {\dbch \'c7\'d1}{\loch  (})"
                             R"({\dbch \'c0\'da}{\loch ) \u8212?1}{\dbch  \'b3\'a1.})";
    const std::vector<Span> expected = {
        {"한", G()}, {" (", A()}, {"자", G()}, {") —1", A()}, {" 끝.", G()}};
    EXPECT_EQ(read(page(body)), expected);

    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(body), doc));
    EXPECT_EQ(read(notes::writeRtf(doc)), expected);
}

// A font's character set is written as the page gave it: Korean (129) for a font that holds
// only ASCII, Western (0) for one that holds Korean text, which is then written as \uN. A font
// the page did not give one gets Korean when it holds Korean text.
TEST(RtfWriter, FontsKeepTheirCharacterSets) {
    const std::string rtf =
        R"({\rtf1\ansi{\fonttbl{\f0\fcharset129 Gulim;}{\f1\fcharset0 Batang;}{\f2\fcharset128 )"
        R"(MS Mincho;}{\f4\fcharset0 Gulim;}}\f0 abc\f1 \u54620?\f2 x\f3 y\f4 z})";
    QTextDocument doc;
    doc.setDefaultFont(QFont("굴림", 12));
    ASSERT_TRUE(notes::readRtf(rtf, doc));
    QTextCursor typed(&doc);
    typed.movePosition(QTextCursor::End);
    QTextCharFormat dotum;
    dotum.setFontFamilies(QStringList{QStringLiteral("돋움")});
    dotum.setFontPointSize(12);
    typed.insertText(QStringLiteral("한"), dotum);
    const std::string saved = notes::writeRtf(doc);
    for (const char* part :
         {R"(\fcharset129 Gulim;)", R"(\fcharset0 Batang;)", R"(\fcharset128 MS Mincho;)",
          R"(\fcharset129 \'b5\'b8\'bf\'f2;)", R"(\u-10916?)", R"(\'c7\'d1})"})
        EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;
    // A font the page gives twice, with two character sets, keeps the first its text is in.
    EXPECT_EQ(saved.find(R"(\fcharset0 Gulim;)"), std::string::npos) << saved;
    EXPECT_EQ(read(saved), spansOf(doc));
    QTextDocument again;
    again.setDefaultFont(doc.defaultFont());
    ASSERT_TRUE(notes::readRtf(saved, again));
    EXPECT_EQ(notes::writeRtf(again), saved);
}

TEST(RtfReader, TextInNoKnownFontIsInTheDocumentsDefaultFont) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("Noto Sans CJK KR", 11));
    ASSERT_TRUE(notes::readRtf(page(R"(\f7 a\f0 b)"), doc));
    EXPECT_EQ(spansOf(doc),
              (std::vector<Span>{{"a", fmt("Noto Sans CJK KR", 12)}, {"b", fmt("굴림", 12)}}));
    ASSERT_TRUE(notes::readRtf("{\\rtf1 plain}", doc));
    EXPECT_EQ(spansOf(doc), (std::vector<Span>{{"plain", fmt("Noto Sans CJK KR", 12)}}));
}

TEST(RtfReader, RefusesWhatIsNotRtfAndLeavesTheDocumentEmpty) {
    for (const std::string bytes :
         {"", "   ", "hello", "{\\rt", "\\rtf1", "\xef\xbb\xbf{\\rtf1 a}", "{ \\rtf1 a}"}) {
        SCOPED_TRACE(bytes);
        QTextDocument doc;
        doc.setPlainText("old text");
        EXPECT_FALSE(notes::readRtf(bytes, doc));
        EXPECT_TRUE(doc.isEmpty());
    }
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(" \r\n\t{\\rtf1 a}", doc));
    EXPECT_EQ(textOf(doc), "a");
}

TEST(RtfReader, ReplacesWhatTheDocumentHeld) {
    QTextDocument doc;
    doc.setPlainText("old\ntext");
    ASSERT_TRUE(notes::readRtf(page("\\f0 new"), doc));
    EXPECT_EQ(textOf(doc), "new");
}

// ---- Bad input: always a bounded result, never a crash or a hang.

const std::string kFullPage =
    page(R"(\viewkind4\uc1\pard\f0\fs18\'b0\'a1\b\'b3\'aa\b0\f1\fs28 abc\i xyz\i0\cf1\u44032?)"
         R"({\*\foo x}\par\f0\'c7\'d1{\pict\bin4 }}}}end}\tab\'f9\'d3\line z\par)");

TEST(RtfReaderBadInput, EveryTruncationGivesTheStartOfThePage) {
    QTextDocument full;
    ASSERT_TRUE(notes::readRtf(kFullPage, full));
    const QString fullText = full.toPlainText();
    ASSERT_EQ(fullText.toStdString(), "가나abcxyz가\n한\t漢\nz");
    const std::vector<Span> fullSpans = spansOf(full);
    for (std::size_t cut = 5; cut < kFullPage.size(); ++cut) {
        SCOPED_TRACE(kFullPage.substr(0, cut));
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(std::string_view(kFullPage).substr(0, cut), doc));
        // All but the last character (which a cut escape or number may have changed) are
        // the page's own, with their formats.
        QString text = doc.toPlainText();
        if (!text.isEmpty()) text.chop(1);
        ASSERT_TRUE(fullText.startsWith(text)) << text.toStdString();
        QTextCursor c(&doc);
        for (int i = 0; i < text.size(); ++i) {
            QTextCursor inFull(&full);
            inFull.setPosition(i + 1);
            c.setPosition(i + 1);
            if (text[i] == u'\n') continue;
            ASSERT_EQ(fmtOf(c.charFormat()), fmtOf(inFull.charFormat())) << i;
        }
    }
}

TEST(RtfReaderBadInput, UnbalancedBraces) {
    check({
        {"extra closing braces end the page",
         R"({\rtf1{\fonttbl{\f0 X;}}\f0 a}}b}}})",
         {{"a", fmt("X", 12)}}},
        {"missing closing braces keep the text",
         R"({\rtf1{\fonttbl{\f0 X;}}\f0{\b a{\i b)",
         {{"a", fmt("X", 12).b()}, {"b", fmt("X", 12).b().i()}}},
        {"a truncated font table", R"({\rtf1{\fonttbl{\f0 X)", {}},
    });
}

TEST(RtfReaderBadInput, AMillionNestedGroups) {
    const std::size_t n = 1'000'000;
    // Text deep down is kept; formats set too deep do not leak out of their groups.
    std::string rtf =
        page(R"(\f0 a)" + std::string(n, '{') + R"(\b deep)" + std::string(n, '}') + "b");
    EXPECT_EQ(read(rtf), (std::vector<Span>{{"adeepb", G()}}));
    // Skipped destinations deep down stay skipped; never-closed groups keep their text.
    rtf = page(R"(\f0 a)" + std::string(n, '{') + R"({\*\x hidden}shown)");
    rtf.pop_back();
    EXPECT_EQ(read(rtf), (std::vector<Span>{{"ashown", G()}}));
    // A million ignorable destinations.
    std::string stars = page(R"(\f0 a)");
    stars.pop_back();
    for (std::size_t i = 0; i < n; ++i)
        stars += "{\\*";
    EXPECT_EQ(read(stars), (std::vector<Span>{{"a", G()}}));
}

TEST(RtfReaderBadInput, HugeNumbersAndBinaryLengths) {
    check({
        {"huge parameters are clamped",
         R"(\f0\fs99999999999999999999 a\fs-5 b\cf99999999999 c\uc99999999999\u99999999999 d)",
         {{"abc\uFFFD", G(1638)}}},
        {"a \\bin longer than the page", R"(\f0 a\bin999999999 xyz)", {{"a", G()}}},
        {"a negative \\bin", R"(\f0 a\bin-5 b)", {{"ab", G()}}},
        {"a control word of a thousand letters",
         R"(\f0 a\)" + std::string(1000, 'x') + R"(1 b)",
         {{"ab", G()}}},
    });
}

// Fifty megabytes of page: read in one pass, every character and format change kept.
TEST(RtfReaderBadInput, FiftyMegabytePage) {
    std::string chunk = "{\\b ";
    for (int i = 0; i < 100; ++i)
        chunk += "\\'b0\\'a1";
    chunk += "} abc {\\*\\x skipped}";
    for (int i = 0; i < 50; ++i)
        chunk += "\\u54620?";
    chunk += "\\par ";
    std::string rtf = page("\\f0 ");
    rtf.pop_back();
    const std::size_t count = (50u << 20) / chunk.size() + 1;
    rtf.reserve(count * chunk.size() + 2);
    for (std::size_t i = 0; i < count; ++i)
        rtf += chunk;
    rtf += "}";
    ASSERT_GE(rtf.size(), 50u << 20);

    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(rtf, doc));
    ASSERT_EQ(doc.blockCount(), int(count));
    for (const QTextBlock& b :
         {doc.firstBlock(), doc.findBlockByNumber(int(count) / 2), doc.lastBlock()}) {
        ASSERT_EQ(b.length(), 100 + 5 + 50 + 1);
        EXPECT_EQ(b.text(), QString(100, u'가') + " abc " + QString(50, u'한'));
        QTextCursor c(b);
        c.setPosition(b.position() + 100);
        EXPECT_EQ(fmtOf(c.charFormat()), G().b());
        c.setPosition(b.position() + 101);
        EXPECT_EQ(fmtOf(c.charFormat()), G());
    }
}

// Past the paragraph and run bounds a page costs the document no more, and all its text is
// still shown: each kFoldedParagraphs further paragraphs as one (their ends as line breaks),
// further text in the last run's format.
TEST(RtfReaderBadInput, PastTheParagraphAndRunBoundsAllTextIsKept) {
    using notes::rtf::kFoldedParagraphs;
    using notes::rtf::kMaxParagraphs;
    using notes::rtf::kMaxRuns;
    // Past both bounds: two runs a paragraph.
    const std::size_t paragraphs = std::max(kMaxParagraphs, kMaxRuns / 2) + 50'000;
    std::string rtf = page("\\f0 ");
    rtf.pop_back();
    for (std::size_t i = 0; i < paragraphs; ++i)
        rtf += i % 2 ? "\\b a\\b0 b\\par " : "\\i c\\i0 d\\par ";
    rtf += "end}";
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(rtf, doc));
    EXPECT_EQ(std::size_t(doc.blockCount()),
              kMaxParagraphs + (paragraphs - (kMaxParagraphs - 1)) / kFoldedParagraphs);
    EXPECT_EQ(std::size_t(doc.characterCount()), paragraphs * 3 + 3 + 1);
    // No paragraph holds more than kFoldedParagraphs lines.
    int longest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        longest = std::max(longest, int(b.text().count(QChar::LineSeparator)));
    EXPECT_EQ(longest, int(kFoldedParagraphs) - 1);
    EXPECT_EQ(doc.findBlockByNumber(int(kMaxParagraphs) - 2).text(), "cd");
    EXPECT_EQ(doc.findBlockByNumber(int(kMaxParagraphs) - 1).text().size(),
              qsizetype(kFoldedParagraphs * 3 - 1));
    const std::vector<Span> spans = spansOf(doc);
    EXPECT_EQ(spans.size(), kMaxRuns);
    EXPECT_EQ(spans[0], (Span{"c", G().i()}));
    EXPECT_EQ(spans[1], (Span{"d\n", G()}));
    EXPECT_EQ(spans[2], (Span{"a", G().b()}));
    EXPECT_TRUE(spans.back().text.ends_with("cd\u2028ab\u2028end"));
}

// A paragraph longer than the box can lay out at once goes on in new paragraphs of its
// format; hidden text does not count, as it is not laid out.
TEST(RtfReaderBadInput, AVeryLongParagraphGoesOnInNewParagraphs) {
    using notes::rtf::kMaxParagraphCharacters;
    const std::size_t length = 2 * kMaxParagraphCharacters + 18'928;
    const std::string rtf =
        page("\\qc\\f0 {\\v " + std::string(100'000, 'h') + "}" + std::string(length, 'a'));
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(rtf, doc));
    ASSERT_EQ(doc.blockCount(), 3);
    const std::size_t shown[] = {kMaxParagraphCharacters + 1, kMaxParagraphCharacters, 18'928};
    for (int i = 0; i < 3; ++i) {
        const QTextBlock b = doc.findBlockByNumber(i);
        // The first with the hidden text; the places the box may break the word at are no text.
        QString text = b.text();
        const qsizetype marks = text.count(QChar::ObjectReplacementCharacter) - (i == 0);
        EXPECT_EQ(std::size_t(marks), (shown[i] - (i == 0)) / notes::rtf::kMaxUnbrokenCharacters)
            << i;
        EXPECT_EQ(std::size_t(text.size() - marks), shown[i]) << i;
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignHCenter) << i;
    }
    // Saved, the page keeps the paragraphs it was shown in.
    QTextDocument back;
    ASSERT_TRUE(notes::readRtf(notes::writeRtf(doc), back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(back.blockCount(), 3);
}

// A word longer than kMaxUnbrokenCharacters gets a place the box may break it at (an object
// replacement character with no object) every kMaxUnbrokenCharacters characters, counted over
// runs of format and again after a space; a save writes the text without them.
TEST(RtfReaderBadInput, ALongWordGetsPlacesTheBoxMayBreakItAt) {
    using notes::rtf::kMaxUnbrokenCharacters;
    static_assert(kMaxUnbrokenCharacters == 1024, "the lengths below are for 1024");
    const std::string rtf = page("\\f1 " + std::string(3000, 'a') + " " + std::string(1500, 'b') +
                                 "{\\b " + std::string(600, 'c') + "}" + std::string(600, 'd') +
                                 "\\line " + std::string(1030, 'e'));
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(rtf, doc));
    ASSERT_EQ(doc.blockCount(), 1);
    const QString mark(QChar::ObjectReplacementCharacter);
    const auto repeat = [](char c, int n) { return QString(n, QLatin1Char(c)); };
    const QString expected = repeat('a', 1024) + mark + repeat('a', 1024) + mark +
                             repeat('a', 952) + " " + repeat('b', 1024) + mark + repeat('b', 476) +
                             repeat('c', 548) + mark + repeat('c', 52) + repeat('d', 600) +
                             QChar::LineSeparator + repeat('e', 1024) + mark + repeat('e', 6);
    EXPECT_EQ(doc.begin().text(), expected);
    // No object stands behind a mark: it is in the format of the text around it.
    const std::vector<Span> spans = spansOf(doc);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1], (Span{std::string(548, 'c') + "\uFFFC" + std::string(52, 'c'), A().b()}));
    const std::string saved = notes::writeRtf(doc);
    EXPECT_EQ(saved.find("\\u65532"), std::string::npos);
    EXPECT_EQ(saved.find("\xef\xbf\xbc"), std::string::npos);
    EXPECT_NE(saved.find(std::string(952, 'a') + " " + std::string(1500, 'b')), std::string::npos);
    QTextDocument back;
    ASSERT_TRUE(notes::readRtf(saved, back));
    EXPECT_EQ(back.toRawText(), doc.toRawText());
}

// A page of plain text gets the bounds an RTF page gets: a line longer than a paragraph may be
// goes on in a new one (a save writes the line end there), a long word gets places the box may
// break it at (not saved), and past kMaxParagraphs lines each kFoldedParagraphs are one
// paragraph, their ends line breaks (saved as the line ends they were).
TEST(RtfReaderBadInput, APlainTextPageIsBoundedAsAnRtfPageIs) {
    using notes::rtf::kFoldedParagraphs;
    using notes::rtf::kMaxParagraphCharacters;
    using notes::rtf::kMaxParagraphs;
    using notes::rtf::kMaxUnbrokenCharacters;
    const std::size_t longLine = kMaxParagraphCharacters + 4'464;
    std::string page = std::string(longLine, 'a') + "\r\nb c\r\n";
    QTextDocument doc;
    ASSERT_EQ(notes::readPage(page, doc), notes::PageFormat::PlainText);
    ASSERT_EQ(doc.blockCount(), 4);
    const QChar mark = QChar::ObjectReplacementCharacter;
    EXPECT_EQ(std::size_t(doc.findBlockByNumber(0).text().count(mark)),
              kMaxParagraphCharacters / kMaxUnbrokenCharacters);
    EXPECT_EQ(std::size_t(doc.findBlockByNumber(0).text().size()),
              kMaxParagraphCharacters + kMaxParagraphCharacters / kMaxUnbrokenCharacters);
    EXPECT_EQ(doc.findBlockByNumber(1).text().count(mark), 4);
    EXPECT_EQ(doc.findBlockByNumber(2).text(), QStringLiteral("b c"));
    EXPECT_EQ(notes::formatToWrite(doc, notes::PageFormat::PlainText),
              notes::PageFormat::PlainText);
    EXPECT_EQ(notes::renderPage(doc, notes::PageFormat::PlainText),
              std::string(kMaxParagraphCharacters, 'a') + "\r\n" + std::string(4'464, 'a') +
                  "\r\nb c\r\n");

    // Many lines: folded, and saved as they came.
    page.clear();
    const std::size_t lines = kMaxParagraphs + 3 * kFoldedParagraphs + 5;
    for (std::size_t i = 0; i < lines; ++i)
        page += i % 2 ? "\xb0\xa1\r\n" : "x\r\n";
    ASSERT_EQ(notes::readPage(page, doc), notes::PageFormat::PlainText);
    EXPECT_EQ(std::size_t(doc.blockCount()), kMaxParagraphs + 3);
    EXPECT_EQ(doc.lastBlock().previous().text().count(QChar::LineSeparator),
              qsizetype(kFoldedParagraphs - 1));
    EXPECT_EQ(notes::formatToWrite(doc, notes::PageFormat::PlainText),
              notes::PageFormat::PlainText);
    EXPECT_EQ(notes::renderPage(doc, notes::PageFormat::PlainText), page);
}

// Fifty megabytes of picture data and binary data, then the text.
// A paragraph of many runs of format goes on in a new paragraph of the same format after
// kMaxParagraphRuns of them (a picture is a run too), never inside a run: the text of the run
// that reaches the bound stays in its paragraph however long it is.
TEST(RtfReaderBadInput, AParagraphOfManyRunsGoesOnInNewParagraphs) {
    using notes::rtf::kMaxParagraphRuns;
    std::string body = "\\qr ";
    for (std::size_t i = 0; i < 2 * kMaxParagraphRuns + 7; ++i)
        body += std::string(i % 2 ? "{\\cf1 " : "{\\cf2 ") +
                (i + 1 == kMaxParagraphRuns ? "long" : "r") + "}" +
                (i + 1 == kMaxParagraphRuns ? (i % 2 ? "{\\cf1 er}" : "{\\cf2 er}") : "");
    body += "{\\pict\\pngblip 89504e47}{\\b end}";
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(page(body), doc));
    ASSERT_EQ(doc.blockCount(), 3);
    const std::vector<Span> spans = spansOf(doc);
    std::size_t runs = 0;
    std::vector<std::size_t> perBlock;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight);
        std::size_t n = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            ++n;
        perBlock.push_back(n);
        runs += n;
    }
    EXPECT_EQ(perBlock, (std::vector<std::size_t>{kMaxParagraphRuns, kMaxParagraphRuns, 9}));
    EXPECT_EQ(runs, 2 * kMaxParagraphRuns + 9);
    // "long" and "er" (one format) end the first paragraph together.
    EXPECT_TRUE(doc.begin().text().endsWith(QStringLiteral("longer")));
    // Saved, the page keeps the paragraphs it was shown in.
    QTextDocument back;
    ASSERT_TRUE(notes::readRtf(notes::writeRtf(doc), back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(spansOf(back), spans);
}

TEST(RtfReaderBadInput, FiftyMegabytesOfPicture) {
    std::string rtf = page("\\f0 a{\\pict ");
    rtf.pop_back();
    rtf += std::string(25u << 20, 'f');
    rtf += "\\bin" + std::to_string(25u << 20) + " ";
    rtf += std::string(25u << 20, '{');
    rtf += "}b}";
    EXPECT_EQ(read(rtf), (std::vector<Span>{{"ab", G()}}));
}

TEST(RtfReaderBadInput, ArbitraryBytes) {
    // A fixed pseudo-random stream rich in braces, backslashes, escapes and numbers.
    std::uint32_t state = 12345;
    const std::string alphabet = "{}\\'*abfu0123456789- ;\xb0\xa1\r\n";
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 2'000'000; ++i) {
        state = state * 1664525u + 1013904223u;
        rtf += alphabet[(state >> 16) % alphabet.size()];
    }
    QTextDocument doc;
    EXPECT_TRUE(notes::readRtf(rtf, doc));
    EXPECT_LE(doc.characterCount(), int(rtf.size()));
    for (const QChar ch : doc.toPlainText())
        EXPECT_TRUE(ch >= u' ' || ch == u'\t' || ch == u'\n') << int(ch.unicode());
}

} // namespace
