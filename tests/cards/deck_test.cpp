// Which characters go on the cards: the grade list and the selection.
#include "cards/deck.h"

#include "cards_support.h"
#include "store/data_files.h"
#include "store/paths.h"

#include <gtest/gtest.h>
#include <memory>

using namespace cards_testing;

namespace {

TEST(GradeList, ReadsCaptionsAndNamesTheFirstUnknownPiece) {
    struct Case {
        std::string list;
        std::optional<std::vector<std::string>> grades;
        std::string unknown;
    };
    const Case cases[] = {
        {"8급", std::vector<std::string>{"8급"}, ""},
        {"8급,7급", std::vector<std::string>{"8급", "7급"}, ""},
        {" 준4급 , 2급인명 ", std::vector<std::string>{"준4급", "2급인명"}, ""},
        {"8급,8급,1급", std::vector<std::string>{"8급", "1급"}, ""},
        {"9급", std::nullopt, "9급"},
        {"8급,준5급,9급", std::nullopt, "준5급"},
        {"8급,,7급", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"8급,", std::nullopt, ""},
        {"8", std::nullopt, "8"},
        {"8급 7급", std::nullopt, "8급 7급"},
    };
    for (const Case& c : cases) {
        std::string unknown = "unchanged";
        const auto grades = cards::parseGrades(c.list, unknown);
        EXPECT_EQ(grades, c.grades) << c.list;
        if (!c.grades) {
            EXPECT_EQ(unknown, c.unknown) << c.list;
        }
    }
}

TEST(GradeList, AllElevenEasiestFirst) {
    const std::vector<std::string> all = cards::gradesEasiestFirst();
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front(), "8급");
    EXPECT_EQ(all.back(), "1급");
    std::string unknown;
    for (const std::string& g : all)
        EXPECT_TRUE(cards::parseGrades(g, unknown)) << g;
}

class Selection : public testing::Test {
protected:
    // Rows: 1-3 8급, 4-5 7급 (5 without a character), 6 준4급, 7 8급 again after other grades.
    ProgramFolder folder{{{"8급", "一", "한 일", "일", ""},
                          {"8급", "二", "두 이", "이", ""},
                          {"8급", "三", "석 삼", "삼", ""},
                          {"7급", "口", "입 구", "구", ""},
                          {"7급", "", "", "", ""},
                          {"준4급", "甲", "갑옷 갑", "갑", ""},
                          {"8급", "四", "넉 사", "사", ""}},
                         {2, 6}};
    std::unique_ptr<store::전역변수> data = std::make_unique<store::전역변수>();

    void SetUp() override {
        const store::AppPaths paths(folder.path());
        ASSERT_EQ(store::loadCharacterFile(*data, paths.characterFile()).rows, 7);
        store::loadProgress(*data, paths.progressFile());
    }

    static std::vector<int> rowsOf(const std::vector<cards::Card>& cards) {
        std::vector<int> rows;
        for (const cards::Card& c : cards)
            rows.push_back(c.row);
        return rows;
    }
};

TEST_F(Selection, TakesEachGradesFirstRunInFileOrder) {
    // As the drill lists them: row 7 (a second run of 8급) is not a listed 8급 character, and
    // the rows come in the file's order whatever the order of the grades.
    EXPECT_EQ(rowsOf(cards::selectCards(*data, {"준4급", "8급"}, false)),
              (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(rowsOf(cards::selectCards(*data, cards::gradesEasiestFirst(), false)),
              (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_TRUE(cards::selectCards(*data, {"1급"}, false).empty());
}

TEST_F(Selection, CarriesTheFieldsAndTheMemorisedMark) {
    const std::vector<cards::Card> all = cards::selectCards(*data, {"8급", "준4급"}, false);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].glyph, "二");
    EXPECT_EQ(all[1].meaning, "두 이");
    EXPECT_EQ(all[1].reading, "이");
    EXPECT_EQ(all[1].grade, "8급");
    EXPECT_TRUE(all[1].memorised);
    EXPECT_FALSE(all[0].memorised);
    EXPECT_TRUE(all[3].memorised);

    EXPECT_EQ(rowsOf(cards::selectCards(*data, {"8급", "준4급"}, true)), (std::vector<int>{1, 3}));
}

} // namespace
