// The committed pages: one as the Windows rich-edit control writes it, one that LibreOffice
// wrote. They read with their text and formats, and survive a save unchanged.
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/files.h"
#include "rtf_fixtures.h"

#include <QTextCursor>

#include <gtest/gtest.h>

using namespace rtf_support;

namespace {

struct Fixture {
    const char* file;
    std::vector<Span> spans;
};

std::vector<Fixture> fixtures() {
    return {{"richedit_949.rtf", richEditSpans()}, {"libreoffice_written.rtf", libreOfficeSpans()}};
}

TEST(RtfFixtures, ReadWithTheirTextAndFormats) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.file);
        const auto bytes = platform::readFile(fixturePath(f.file));
        ASSERT_TRUE(bytes);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(*bytes, doc));
        EXPECT_EQ(spansOf(doc), f.spans);
    }
}

TEST(RtfFixtures, SurviveASave) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.file);
        const auto bytes = platform::readFile(fixturePath(f.file));
        ASSERT_TRUE(bytes);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(*bytes, doc));
        const std::string saved = notes::writeRtf(doc);
        QTextDocument back;
        ASSERT_TRUE(notes::readRtf(saved, back));
        EXPECT_EQ(spansOf(back), f.spans) << saved;
    }
}

} // namespace

namespace {

struct BlockFixture {
    const char* file;
    std::vector<Block> blocks;
};

std::vector<BlockFixture> blockFixtures() {
    return {{"richedit_paragraphs.rtf", richEditParagraphBlocks()},
            {"libreoffice_paragraphs.rtf", libreOfficeParagraphBlocks()}};
}

std::string fixtureBytes(const char* name) {
    const auto bytes = platform::readFile(fixturePath(name));
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or("");
}

QByteArray fixtureData(const char* name) {
    return QByteArray::fromStdString(fixtureBytes(name));
}

TEST(RtfFixtures, ParagraphsListsAndPicturesRead) {
    for (const BlockFixture& f : blockFixtures()) {
        SCOPED_TRACE(f.file);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(fixtureBytes(f.file), doc));
        EXPECT_EQ(blocksOf(doc), f.blocks);
    }
}

TEST(RtfFixtures, ParagraphsListsAndPicturesSurviveASave) {
    for (const BlockFixture& f : blockFixtures()) {
        SCOPED_TRACE(f.file);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(fixtureBytes(f.file), doc));
        const std::string saved = notes::writeRtf(doc);
        QTextDocument back;
        ASSERT_TRUE(notes::readRtf(saved, back));
        EXPECT_EQ(blocksOf(back), f.blocks) << saved.substr(0, 4000);
        EXPECT_EQ(picturesOf(back), picturesOf(doc));
        EXPECT_EQ(spansOf(back), spansOf(doc));
        EXPECT_EQ(notes::writeRtf(back), saved);
    }
}

// The pictures come back as the very bytes of the files they were made from.
TEST(RtfFixtures, PicturesKeepTheirBytes) {
    const QByteArray png = fixtureData("small.png"), jpeg = fixtureData("small.jpg");
    for (const char* file : {"richedit_paragraphs.rtf", "libreoffice_paragraphs.rtf"}) {
        SCOPED_TRACE(file);
        QTextDocument doc;
        ASSERT_TRUE(notes::readRtf(fixtureBytes(file), doc));
        const std::vector<notes::rtf::Picture> pictures = picturesOf(doc);
        ASSERT_GE(pictures.size(), 2u);
        EXPECT_EQ(pictures[0].kind, notes::rtf::PictureKind::Png);
        EXPECT_EQ(pictures[0].data, png);
        EXPECT_EQ(pictures[1].kind, notes::rtf::PictureKind::Jpeg);
        EXPECT_EQ(pictures[1].data, jpeg);
    }
}

// The rich-edit page's line of character formats: each run as the page gives it.
TEST(RtfFixtures, CharacterFormatsBeyondTheSeven) {
    using notes::rtf::Vertical;
    QTextDocument doc;
    ASSERT_TRUE(notes::readRtf(fixtureBytes("richedit_paragraphs.rtf"), doc));
    const QTextBlock line = doc.findBlockByNumber(11);
    struct Case {
        int at; // the position of a character in the line
        Vertical vertical;
        int raise;
        std::optional<platform::Rgb> background;
    };
    const Case cases[] = {
        {0, Vertical::Normal, 0, std::nullopt},                // x
        {1, Vertical::Super, 0, std::nullopt},                 // 2
        {3, Vertical::Normal, 0, std::nullopt},                // H
        {4, Vertical::Sub, 0, std::nullopt},                   // 2
        {7, Vertical::Normal, 6, std::nullopt},                // raised
        {14, Vertical::Normal, -6, std::nullopt},              // lowered
        {22, Vertical::Normal, 0, platform::Rgb{255, 255, 0}}, // 형광펜
        {26, Vertical::Normal, 0, platform::Rgb{0, 255, 0}},   // back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + c.at + 1);
        const notes::rtf::CharValues v = notes::rtf::charValuesOf(cursor.charFormat(), QFont());
        EXPECT_EQ(v.vertical, c.vertical);
        EXPECT_EQ(v.raise, c.raise);
        EXPECT_EQ(v.background, c.background);
        EXPECT_EQ(v.font, "굴림");
        EXPECT_EQ(v.halfPoints, 20);
    }
}

} // namespace
