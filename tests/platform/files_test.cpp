#include "platform/files.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    platform::forEachLine(text, [&](std::string_view l) {
        out.emplace_back(l);
        return true;
    });
    return out;
}

std::vector<std::string> readerLines(const std::filesystem::path& p, std::size_t cap = 1 << 20) {
    platform::LineReader reader(p, cap);
    std::vector<std::string> out;
    std::string line;
    while (reader.next(line))
        out.push_back(line);
    return out;
}

struct LineCase {
    std::string text;
    std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\r\nb", {"a", "b"}},
    {"a\rb\r", {"a", "b"}},
    {"a\nb\r\n", {"a\nb"}}, // a lone LF is part of the line
    {"\n", {"\n"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"\r\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\r\n\n", {"a", "\n"}},
};

TEST(Lines, SplitAtCrOrCrLfOnly) {
    TempFolder tmp;
    for (const LineCase& c : kLineCases) {
        EXPECT_EQ(lines(c.text), c.lines) << testing::PrintToString(c.text);
        writeBytes(tmp / "f", c.text);
        EXPECT_EQ(readerLines(tmp / "f"), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(LineReader, CrLfSplitAcrossBufferBoundary) {
    TempFolder tmp;
    // The reader's buffer is 64 KiB: put a CR as the buffer's last byte and the LF after it.
    std::string text(64 * 1024 - 1, 'x');
    text += "\r\nnext\r\n";
    writeBytes(tmp / "f", text);
    auto got = readerLines(tmp / "f");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 64u * 1024 - 1);
    EXPECT_EQ(got[1], "next");
}

TEST(LineReader, LongLineIsCappedAndTheNextLineStillReads) {
    TempFolder tmp;
    std::string text(300000, 'y');
    text += "\r\nafter";
    writeBytes(tmp / "f", text);
    auto got = readerLines(tmp / "f", 1000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(1000, 'y'));
    EXPECT_EQ(got[1], "after");
}

TEST(LineReader, MissingFileAndDirectoryAreNotOpen) {
    TempFolder tmp;
    EXPECT_FALSE(platform::LineReader(tmp / "none").isOpen());
    EXPECT_FALSE(platform::LineReader(tmp.path()).isOpen());
}

TEST(AtomicWrite, CreatesAndReplaces) {
    TempFolder tmp;
    auto r = platform::writeFileAtomically(tmp / "f", "one");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readBytes(tmp / "f"), "one");
    ASSERT_TRUE(platform::writeFileAtomically(tmp / "f", "two"));
    EXPECT_EQ(readBytes(tmp / "f"), "two");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, ASaveClearsWhatKilledSavesOfTheSameFileLeftBehind) {
    TempFolder tmp;
    writeBytes(tmp / ".f.new-abc123", "half of an old save");
    writeBytes(tmp / ".f.new-zzzzzz", "another");
    writeBytes(tmp / ".g.new-abc123", "a save of another file");
    writeBytes(tmp / ".f.new-toolongname", "not ours");
    ASSERT_TRUE(platform::writeFileAtomically(tmp / "f", "new"));
    EXPECT_FALSE(std::filesystem::exists(tmp / ".f.new-abc123"));
    EXPECT_FALSE(std::filesystem::exists(tmp / ".f.new-zzzzzz"));
    EXPECT_TRUE(std::filesystem::exists(tmp / ".g.new-abc123"));
    EXPECT_TRUE(std::filesystem::exists(tmp / ".f.new-toolongname"));
    EXPECT_EQ(readBytes(tmp / "f"), "new");
}

TEST(AtomicWrite, KeepsPermissionsOfTheReplacedFile) {
    TempFolder tmp;
    writeBytes(tmp / "f", "old");
    ::chmod((tmp / "f").c_str(), 0640);
    ASSERT_TRUE(platform::writeFileAtomically(tmp / "f", "new"));
    struct stat st {};
    ::stat((tmp / "f").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicWrite, FailureLeavesOldFileAndSaysWhy) {
    TempFolder tmp;
    // A missing folder.
    auto r = platform::writeFileAtomically(tmp / "missing" / "f", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("missing"), std::string::npos) << r.error;

    // A folder that cannot be written (root ignores permissions, so only check when it bites).
    writeBytes(tmp / "ro" / "f", "old");
    ::chmod((tmp / "ro").c_str(), 0500);
    auto r2 = platform::writeFileAtomically(tmp / "ro" / "f", "new");
    ::chmod((tmp / "ro").c_str(), 0700);
    if (r2.ok) {
        EXPECT_EQ(::geteuid(), 0u) << "only root may write a read-only folder";
    } else {
        EXPECT_FALSE(r2.error.empty());
        EXPECT_EQ(readBytes(tmp / "ro" / "f"), "old");
    }

    // The target is a folder: rename fails, the folder stays.
    std::filesystem::create_directories(tmp / "dir" / "inner");
    EXPECT_FALSE(platform::writeFileAtomically(tmp / "dir", "x").ok);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir" / "inner"));
}

TEST(ReadFile, LimitAndFailures) {
    TempFolder tmp;
    writeBytes(tmp / "f", "abcdef");
    EXPECT_EQ(platform::readFile(tmp / "f", 3).value(), "abc");
    EXPECT_EQ(platform::readFile(tmp / "f").value(), "abcdef");
    EXPECT_FALSE(platform::readFile(tmp / "none"));
    EXPECT_FALSE(platform::readFile(tmp.path()));
    EXPECT_TRUE(platform::isReadableFile(tmp / "f"));
    EXPECT_FALSE(platform::isReadableFile(tmp.path()));
}

} // namespace
