#include "store/paths.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(AppPaths, AllPathsComeFromTheApplicationFolder) {
    store::AppPaths paths("/opt/tarvik");
    EXPECT_EQ(paths.characterFile(), "/opt/tarvik/Data/한자DB.txt");
    EXPECT_EQ(paths.progressFile(), "/opt/tarvik/Data/경험치.txt");
    EXPECT_EQ(paths.gradeSelectionFile(), "/opt/tarvik/config.txt");
    EXPECT_EQ(paths.notesPage("家").value(), "/opt/tarvik/Data/家");
}

TEST(AppPaths, NotesPageNameMustStayInsideTheDataFolder) {
    store::AppPaths paths("/opt/tarvik");
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   "../x",
                                   "a/b",
                                   "/",
                                   "\\",
                                   "a\\b",
                                   ".hidden",
                                   "\t",
                                   "a\nb",
                                   "\xFF",
                                   "\xEA\xB0",
                                   std::string(300, 'a'),
                                   std::string("a\0b", 3)};
    for (const std::string& name : refused)
        EXPECT_FALSE(paths.notesPage(name)) << testing::PrintToString(name);
    for (const std::string& name :
         std::vector<std::string>{"家", "\xEF\xA4\x80", "a", "a.b", "x..y", std::string(255, 'a')})
        EXPECT_TRUE(paths.notesPage(name)) << name;
}

TEST(FindUpdate, ZeroOnlyForAReadableFile) {
    TempFolder tmp;
    writeBytes(tmp / "f", "x");
    EXPECT_EQ(store::find_update(tmp / "f"), 0);
    EXPECT_EQ(store::find_update(tmp / "none"), 1);
    EXPECT_EQ(store::find_update(tmp.path()), 1);
    EXPECT_EQ(store::find_update(""), 1);
}

TEST(NotesPageProbe, PlainFileOnly) {
    TempFolder tmp;
    store::AppPaths paths(tmp.path());
    writeBytes(tmp / "Data" / "家", "{\\rtf1}");
    std::filesystem::create_directories(tmp / "Data" / "校");
    writeBytes(tmp / "secret", "outside");
    EXPECT_TRUE(store::hasNotesPage(paths, "家"));
    EXPECT_FALSE(store::hasNotesPage(paths, "校")); // a folder of that name
    EXPECT_FALSE(store::hasNotesPage(paths, "九"));
    EXPECT_FALSE(store::hasNotesPage(paths, "../secret"));
    EXPECT_FALSE(store::hasNotesPage(paths, ""));
}

} // namespace
