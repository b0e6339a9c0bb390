// The committed pages: one as the Windows rich-edit control writes it, one that LibreOffice
// wrote. They read with their text and formats, and survive a save unchanged.
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/files.h"
#include "rtf_fixtures.h"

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
