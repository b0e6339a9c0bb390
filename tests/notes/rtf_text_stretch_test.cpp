// The reader takes text between control words in stretches; a character it meets alone (as
// \uN) goes through the same rules one at a time. The same text either way must give the very
// same document: runs, formats, paragraphs, hidden text and the bounds.
#include "notes/rtf_builder.h"
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A piece of a page body: control words and groups, the same in both forms, or text.
struct Piece {
    bool text;
    std::string bytes; // RTF, or UTF-8 text without backslashes and braces
};
Piece rtf(std::string s) {
    return {false, std::move(s)};
}
Piece text(std::string s) {
    return {true, std::move(s)};
}

// Fonts decode their bytes as UTF-8 (\cpg65001), so the text can stand in the page as it is;
// \f0 is Western, \f1 Korean.
std::string page(const std::vector<Piece>& body, bool oneAtATime) {
    std::string out = R"({\rtf1\ansi\ansicpg65001\uc0\deff0)"
                      R"({\fonttbl{\f0\froman\fcharset0\cpg65001 Times New Roman;})"
                      R"({\f1\fnil\fcharset129\cpg65001 Gulim;}})"
                      R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}\f0 )";
    for (const Piece& p : body) {
        if (!p.text || !oneAtATime) {
            out += p.bytes;
            continue;
        }
        // Each character as \uN, a character beyond the first plane as its two surrogates.
        const QString utf16 = QString::fromStdString(p.bytes);
        for (const QChar c : utf16)
            out += "\\u" + std::to_string(int(c.unicode())) + " ";
    }
    return out + "}";
}

// Every block with its format and every fragment with its text and format.
void expectSameDocument(const QTextDocument& a, const QTextDocument& b) {
    ASSERT_EQ(a.blockCount(), b.blockCount());
    QTextBlock x = a.begin(), y = b.begin();
    for (int n = 0; x.isValid(); x = x.next(), y = y.next(), ++n) {
        SCOPED_TRACE("block " + std::to_string(n));
        EXPECT_EQ(x.text(), y.text());
        EXPECT_TRUE(x.blockFormat() == y.blockFormat());
        auto i = x.begin(), j = y.begin();
        for (; !i.atEnd() && !j.atEnd(); ++i, ++j) {
            EXPECT_EQ(i.fragment().text(), j.fragment().text());
            EXPECT_TRUE(i.fragment().charFormat() == j.fragment().charFormat())
                << i.fragment().text().left(40).toStdString();
        }
        EXPECT_TRUE(i.atEnd() && j.atEnd()) << "fragment counts differ";
    }
}

struct Case {
    const char* name;
    std::vector<Piece> body;
    int blocks; // what the page gives, so that a case tests what it says
};

std::string repeated(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(RtfTextStretches, GiveTheDocumentCharacterByCharacterReadingGives) {
    using notes::rtf::kMaxParagraphCharacters;
    using notes::rtf::kMaxParagraphRuns;
    const std::size_t nearBound = kMaxParagraphCharacters - 3;
    std::vector<Piece> manyRuns;
    for (std::size_t i = 0; i < kMaxParagraphRuns + 40; ++i)
        manyRuns.push_back(i % 3 ? rtf(i % 2 ? "{\\cf1 " : "{\\cf2 ") : rtf("{\\b "));
    for (std::size_t i = 0; i < manyRuns.size(); ++i)
        manyRuns[i].bytes += i % 4 ? "ab 1}" : "가1}";
    std::vector<Piece> manyRunsAsText = {rtf("\\af1 ")};
    for (const Piece& p : manyRuns) {
        const auto space = p.bytes.find(' ');
        manyRunsAsText.push_back(rtf(p.bytes.substr(0, space + 1)));
        manyRunsAsText.push_back(text(p.bytes.substr(space + 1, p.bytes.size() - space - 2)));
        manyRunsAsText.push_back(rtf("}"));
    }
    const std::vector<Case> cases = {
        {"Latin, Hangul, Hanja, digits and punctuation, no script announced",
         {rtf("\\af1 "), text("abc 123, 한글 漢字 45.6! def\t(가) 😀 x")},
         1},
        {"weak characters at a paragraph's start take the announced kind",
         {rtf("\\dbch\\af1 "), text("12 ,. 가나 ab 34"), rtf("\\par "), text(" 56 ab 가"),
          rtf("\\par\\loch "), text("78 가 ")},
         3},
        {"\\loch, \\hich and \\dbch with their own fonts and sizes",
         {rtf("\\loch\\f0\\hich\\af1\\dbch\\af1\\afs30 "), text("가나 12 ab, 다"), rtf("\\loch "),
          text("ab 12 가 "), rtf("\\hich "), text("(x) 라 "), rtf("\\dbch\\ab "), text("마 x 3")},
         1},
        {"the paragraph bound inside Latin text, then weak characters and Hangul",
         {rtf("\\qc\\dbch\\af1 "), text(std::string(nearBound, 'a') + "1234 가나 " +
                                        std::string(2 * kMaxParagraphCharacters, 'b') + " 5")},
         4},
        {"the paragraph bound inside Hangul text, weak characters at the new start",
         {rtf("\\af1 "), text(repeated("가", nearBound) + "나다 12 ab" + repeated("라", 10))},
         2},
        {"the bound falls on a surrogate pair and on a tab",
         {text(std::string(kMaxParagraphCharacters - 1, 'a') + "😀𠀀\tz" +
               std::string(kMaxParagraphCharacters - 4, 'c') + "\t\tq")},
         3},
        {"text of a paragraph that reaches the bound as the paragraph ends",
         {text(std::string(kMaxParagraphCharacters, 'a')), rtf("\\par "), text("b"),
          rtf("\\par\\par ")},
         3},
        {"characters that are no text, and U+2029 as a paragraph end",
         {text("a\x01"
               "b\x7f"
               "c\xef\xbf\xbe"
               "d\xef\xbf\xbc"
               "e\xe2\x80\xa9"
               "f\xef\xb7\x90"
               "g")},
         2},
        {"hidden text between shown text of the same formats",
         {text("ab 가"), rtf("{\\v "), text("hidden 나 12"), rtf("}"), text("cd 3"),
          rtf("{\\v\\cf1 "), text("x"), rtf("}{\\v\\cf1 "), text("y"), rtf("}"), text("e")},
         1},
        {"\\uN surrogates and fallbacks around text",
         {text("a"), rtf("\\u55357\\u56832 "), text("b"), rtf("\\u55357 "), text("c"),
          rtf("{\\uc1\\u44032?}"), text("d"), rtf("\\u56832 "), text("e")},
         1},
        {"more than kMaxParagraphRuns runs in a paragraph", manyRunsAsText, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument stretches, one;
        ASSERT_TRUE(notes::readRtf(page(c.body, false), stretches));
        ASSERT_TRUE(notes::readRtf(page(c.body, true), one));
        EXPECT_EQ(stretches.blockCount(), c.blocks);
        expectSameDocument(stretches, one);
        EXPECT_EQ(notes::writeRtf(stretches), notes::writeRtf(one));
    }
}

} // namespace
