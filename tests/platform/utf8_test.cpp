#include "platform/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

TEST(Utf8, FirstCharacterAndCodePoints) {
    EXPECT_EQ(platform::firstCharacter("가나"), "가");
    EXPECT_EQ(platform::firstCharacter("a가"), "a");
    EXPECT_EQ(platform::firstCharacter("\xF0\x9F\x8F\xB4!"), "\xF0\x9F\x8F\xB4");
    EXPECT_EQ(platform::firstCharacter(""), "");
    std::size_t pos = 0;
    EXPECT_EQ(platform::nextCodePoint("\xE0\x80\x80", pos), platform::kReplacementCharacter);
    EXPECT_EQ(pos, 1u); // an overlong form is one bad byte at a time
}

TEST(Utf8, AppendWritesEveryLengthAndReadsBack) {
    for (char32_t cp : {U'\u0041', U'\u00E9', U'\u5BB6', U'\U0001F3F4', U'\U000E0067'}) {
        std::string out;
        platform::appendUtf8(cp, out);
        std::size_t pos = 0;
        EXPECT_EQ(platform::nextCodePoint(out, pos), cp);
        EXPECT_EQ(pos, out.size());
    }
}

TEST(Utf8, Validity) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"가家a", true},
        {"\xEF\xBF\xBD", true},      // a U+FFFD written out is text like any other
        {"\xCA\xAB\xB0", false},     // code page 949 bytes
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xC0\xAF", false},         // an overlong "/"
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xE5\xAE", false},         // cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_TRUE(platform::isAscii("a\tb\r\n"));
    EXPECT_FALSE(platform::isAscii("a가"));
    // One byte of 0x80 or above anywhere, in the eight-byte words or the bytes after them.
    const std::string ascii(19, '\x7f');
    EXPECT_TRUE(platform::isAscii(ascii));
    EXPECT_TRUE(platform::isAscii(""));
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        std::string bytes = ascii;
        bytes[i] = '\x80';
        EXPECT_FALSE(platform::isAscii(bytes)) << i;
        EXPECT_TRUE(platform::isAscii(std::string_view(bytes).substr(i + 1))) << i;
    }
}

} // namespace
