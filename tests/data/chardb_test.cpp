// The character-file builder on small grade lists and dictionaries.
#include "chardb.h"
#include "platform/utf8.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using chardb::DataError;
using chardb::Example;

// One grade-list line: grade, character, form, reading, strokes, radical, radical number,
// meaning-reading (the comparison columns are filled in).
struct Listed {
    std::string grade, character, form, reading, strokes = "5", radical = "木",
                                                 radicalNumber = "75", gloss;
};

std::string gradeList(const std::vector<Listed>& rows) {
    std::string text = "#grade\tchar\tchar_cp949\treading\tstrokes\tstrokes_unihan\tradical\t"
                       "radical_number\tgloss\tgloss_libhangul\tgloss_libhangul_quality\n";
    for (const Listed& r : rows)
        text += r.grade + "\t" + r.character + "\t" + r.form + "\t" + r.reading + "\t" + r.strokes +
                "\t" + r.strokes + "\t" + r.radical + "\t" + r.radicalNumber + "\t" + r.gloss +
                "\t\tnone\n";
    return text;
}

Listed listed(std::string grade, std::string c, std::string gloss) {
    const std::string reading = gloss.substr(gloss.rfind(' ') + 1);
    return {grade, c, c, reading, "5", "木", "75", gloss};
}

// Stand-in line widths: ten pixels a code point, lines of `examples` and `meaning` pixels.
chardb::LineWidths codePointWidths(double examples = 1000, double meaning = 1000) {
    return {[](const std::string& text) {
                std::size_t pos = 0, count = 0;
                for (; pos < text.size(); ++count)
                    platform::nextCodePoint(text, pos);
                return 10.0 * static_cast<double>(count);
            },
            examples, meaning};
}

// Examples for the row of `character`, from a dictionary of "reading:hanja:" lines, on a line
// of `width` stand-in pixels (none: no limit).
std::string examples(const std::vector<Listed>& list, const std::string& dictionary,
                     const std::string& character, double width = 0) {
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict(dictionary, rows);
    const chardb::LineWidths widths = codePointWidths(width);
    std::function<bool(const std::string&)> fits;
    if (width > 0) fits = [&](const std::string& field) { return widths.measure(field) <= width; };
    for (const auto& row : rows)
        if (row.character == character) return chardb::exampleField(dict.examplesFor(row, fits));
    ADD_FAILURE() << character << " not listed";
    return {};
}

TEST(ChardbReadings, EveryPartOfTheMeaningReadingGivesItsLastSyllable) {
    struct Case {
        std::string gloss, reading;
        std::u32string want;
    };
    const Case cases[] = {
        {"집 가", "가", U"가"},
        {"즐길 락, 노래 악, 좋아할 요", "락", U"락악요"},
        {"그림 화, 그을 획(劃)", "화", U"화획"}, // a bracketed hint after the reading
        {"신[履, 鞋] 화", "화", U"화"},          // a comma inside brackets splits nothing
        {"쇠 금, 성(姓) 김", "금", U"금김"},     // brackets inside the meaning
        {"빛날요", "요", U"요"},                 // no blank before the reading
        {"수레 거, 수레 차", "거", U"거차"},
        {"차 다, 차 차", "다", U"다차"}, // each reading once
        {"지껄일 휜", "훤", U"훤휜"},    // the list's reading comes first
    };
    for (const Case& c : cases) {
        const std::vector<char32_t> got = chardb::readingsOf(c.gloss, c.reading);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.want) << c.gloss;
    }
}

TEST(ChardbReadings, InitialSoundForm) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'락', U'낙'}, {U'로', U'노'}, {U'뢰', U'뇌'}, {U'량', U'양'}, {U'렬', U'열'},
        {U'례', U'예'}, {U'류', U'유'}, {U'리', U'이'}, {U'녀', U'여'}, {U'뇨', U'요'},
        {U'닉', U'익'}, {U'노', U'노'}, {U'낙', U'낙'}, {U'가', U'가'}, {U'A', U'A'},
    };
    for (auto [from, to] : cases)
        EXPECT_EQ(chardb::initialSoundForm(from), to) << static_cast<unsigned>(from);
}

TEST(ChardbGradeList, ReadsRowsSkippingTheHeaderAndCrBeforeLf) {
    std::string text = gradeList({listed("8급", "九", "아홉 구"), listed("7급", "家", "집 가")});
    text.insert(text.find("\n", text.find("아홉 구")), "\r");
    const auto rows = chardb::parseGradeList(text);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].character, "九");
    EXPECT_EQ(rows[0].gloss, "아홉 구");
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[1].grade, 1);
    EXPECT_EQ(rows[1].radicalNumber, "75");
}

TEST(ChardbGradeList, RejectsLinesThatCannotBecomeARow) {
    struct Case {
        std::string line, message;
    };
    const Case cases[] = {
        {"8급\t九\t九\t구\t2\t2\t乙\t5\t아홉 구\t아홉 구", "10 columns"},
        {"9급\t九\t九\t구\t2\t2\t乙\t5\t아홉 구\t\tnone", "unknown grade \"9급\""},
        {"8급\t九十\t九\t구\t2\t2\t乙\t5\t아홉 구\t\tnone", "character is not exactly one"},
        {"8급\t九\t九十\t구\t2\t2\t乙\t5\t아홉 구\t\tnone", "form is not exactly one"},
        {"8급\t九\t九\t\t2\t2\t乙\t5\t아홉 구\t\tnone", "reading is empty"},
        {"8급\t九\t九\t구\t2\t2\t乙\t5\t\t\tnone", "meaning-reading is empty"},
        {"8급\t九\t九\t구\t0\t2\t乙\t5\t아홉 구\t\tnone", "stroke count \"0\""},
        {"8급\t九\t九\t구\t2획\t2\t乙\t5\t아홉 구\t\tnone", "stroke count"},
        {"8급\t九\t九\t구\t2\t2\t乙\t215\t아홉 구\t\tnone", "radical number \"215\""},
        {"8급\t九\t九\t구\t2\t2\t\t5\t아홉 구\t\tnone", "radical is not exactly one"},
        {"8급\t九\t\xC0\t구\t2\t2\t乙\t5\t아홉 구\t\tnone", "form is not exactly one"},
    };
    for (const Case& c : cases) {
        const std::string text =
            "#header\n8급\t八\t八\t팔\t2\t2\t八\t12\t여덟 팔\t\tnone\n" + c.line + "\n";
        try {
            chardb::parseGradeList(text);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("line 3"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST(ChardbGradeList, RejectsAFormThatStandsForTwoCharacters) {
    Listed a = listed("6급", "強", "강할 강"), b = listed("6급", "强", "강할 강");
    a.form = "强";
    EXPECT_THROW(chardb::parseGradeList(gradeList({a, b})), DataError);
}

// For 家 (7급), 國 (8급) is easier and 族 (6급) harder; 庭 is not in the list.
const std::vector<Listed> kFamily = {listed("8급", "國", "나라 국"), listed("7급", "家", "집 가"),
                                     listed("6급", "族", "겨레 족")};

TEST(ChardbExamples, EasierCompanionsFirstThenShorterWords) {
    const std::string dictionary = "가정:家庭:\n"
                                   "국국가:國國家:\n"
                                   "가족:家族:\n"
                                   "가국:家國:\n"
                                   "가:家:집 가\n";
    // 家國 and 國國家 keep to 8급 and 7급; 家族 needs 6급; 庭 is beyond the list and comes last.
    EXPECT_EQ(examples(kFamily, dictionary, "家"), "家國(가국), 國國家(국국가), 家族(가족)");
}

TEST(ChardbExamples, TheSyllableUnderEveryListedCharacterMustBeOneOfItsReadings) {
    const std::vector<Listed> list = {listed("1급", "斟", "짐작할 짐"),
                                      listed("1급", "酌", "술부을/잔질할 작"),
                                      listed("8급", "先", "먼저 선"), listed("8급", "生", "날 생")};
    // 침량 and 침주 read 斟 as it is not read here; 선상 misreads 生.
    EXPECT_EQ(examples(list, "침량:斟量:\n짐작:斟酌:\n침주:斟酒:\n", "斟"), "斟酌(짐작)");
    EXPECT_EQ(examples(list, "선상:先生:\n선생:先生:\n", "先"), "先生(선생)");
    EXPECT_EQ(examples(list, "선상:先生:\n", "生"), "");
}

TEST(ChardbExamples, EachReadingGetsAWordAndTheInitialSoundRuleIsPreferred) {
    const std::vector<Listed> list = {listed("6급", "樂", "즐길 락, 노래 악, 좋아할 요"),
                                      listed("8급", "山", "메 산"), listed("6급", "音", "소리 음"),
                                      listed("7급", "園", "동산 원"),
                                      listed("8급", "快", "쾌할 쾌")};
    const std::string dictionary = "락원:樂園:\n"
                                   "낙원:樂園:\n"
                                   "쾌락:快樂:\n"
                                   "요산:樂山:\n"
                                   "음악:音樂:\n";
    // 낙원 over 락원 (one reading per written word); then 악 and 요 before 快樂, a second 락
    // word that would otherwise come first.
    EXPECT_EQ(examples(list, dictionary, "樂"), "樂園(낙원), 音樂(음악), 樂山(요산)");
}

TEST(ChardbExamples, OnlyTheRowsOwnCodePointMatchesAndOnlyCodePage949Words) {
    const std::vector<Listed> list = {listed("6급", "樂", "즐길 락, 노래 악, 좋아할 요"),
                                      listed("4급", "快", "쾌할 쾌"), listed("7급", "家", "집 가")};
    // U+F914 is the code page 949 duplicate of 樂 filed under 낙; U+20000 and 几 are not in
    // code page 949.
    const std::string dictionary = "쾌락:快\uF914:\n"
                                   "가가:家\U00020000:\n"
                                   "궤가:几家:\n"
                                   "쾌락:快樂:\n";
    EXPECT_EQ(examples(list, dictionary, "樂"), "快樂(쾌락)");
    EXPECT_EQ(examples(list, dictionary, "家"), "");

    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict(dictionary, rows);
    chardb::Summary summary;
    dict.addCounts(summary);
    EXPECT_EQ(summary.dictionaryLines, 4u);
    EXPECT_EQ(summary.wordsWithCompatibilityForms, 1u);
    EXPECT_EQ(summary.wordsNotInCp949, 2u);
    EXPECT_EQ(summary.candidateWords, 2u); // 快樂 with U+F914 and with U+6A02
}

TEST(ChardbExamples, WordsThatRecurInsideLongerWordsComeFirst) {
    const std::vector<Listed> list = {
        listed("8급", "敎", "가르칠 교"), listed("8급", "學", "배울 학"),
        listed("8급", "室", "집 실"),     listed("8급", "門", "문 문"),
        listed("8급", "科", "과목 과"),   listed("8급", "車", "수레 차"),
        listed("8급", "自", "스스로 자"), listed("8급", "動", "움직일 동"),
        listed("8급", "保", "지킬 보"),   listed("8급", "險", "험할 험"),
        listed("8급", "電", "번개 전"),   listed("8급", "線", "줄 선")};
    // 學敎 comes first in the dictionary and occurs in 科學敎育, but only across the seam of
    // 科學 and 敎育; 敎室 recurs in 敎室門. (育 is not listed, so 敎育 comes last.)
    const std::string schools = "학교:學敎:\n교실:敎室:\n과학교육:科學敎育:\n과학:科學:\n"
                                "교육:敎育:\n교실문:敎室門:\n";
    EXPECT_EQ(examples(list, schools, "敎"), "敎室(교실), 學敎(학교), 敎室門(교실문)");
    // 動車 recurs in 自動車, and in 自動車保險 only inside 自動車; 電車 in 電車線 and 電車票.
    const std::string cars = "동차:動車:\n전차:電車:\n자동차:自動車:\n보험:保險:\n"
                             "자동차보험:自動車保險:\n전차선:電車線:\n전차표:電車票:\n";
    EXPECT_EQ(examples(list, cars, "車"), "電車(전차), 動車(동차), 自動車(자동차)");
    // Without the longer words dictionary order decides.
    EXPECT_EQ(examples(list, "동차:動車:\n전차:電車:\n", "車"), "動車(동차), 電車(전차)");
}

TEST(ChardbExamples, TheFirstWordOfAReadingComesBeforeItsLaterHomographs) {
    const std::vector<Listed> list = {
        listed("8급", "社", "모일 사"),  listed("8급", "交", "사귈 교"),
        listed("8급", "四", "넉 사"),    listed("8급", "敎", "가르칠 교"),
        listed("8급", "室", "집 실"),    listed("8급", "門", "문 문"),
        listed("1급", "誨", "가르칠 회")};
    // The dictionary lists 社交 before 四敎 under 사교: 敎室, the first of 교실, comes before
    // 四敎 although 四敎 comes first in the dictionary.
    EXPECT_EQ(examples(list, "사교:社交:\n사교:四敎:\n교실:敎室:\n", "敎"),
              "敎室(교실), 四敎(사교)");
    // The grade rule comes before it (敎誨 needs 1급), and shorter words come first (敎室門 is
    // the only word of its reading, as nearly every word of three characters is).
    EXPECT_EQ(examples(list, "사교:社交:\n사교:四敎:\n교회:敎誨:\n교실문:敎室門:\n", "敎"),
              "四敎(사교), 敎室門(교실문), 敎誨(교회)");
}

TEST(ChardbExamples, WordsThatDoNotFitTheLineArePassedOverInRankOrder) {
    const std::vector<Listed> list = {listed("8급", "家", "집 가"), listed("8급", "族", "겨레 족"),
                                      listed("8급", "計", "셀 계"), listed("8급", "劃", "그을 획"),
                                      listed("1급", "庭", "뜰 정")};
    const std::string dictionary = "가족:家族:\n가족계획:家族計劃:\n가정:家庭:\n계획:計劃:\n";
    EXPECT_EQ(examples(list, dictionary, "家"), "家族(가족), 家族計劃(가족계획), 家庭(가정)");
    // "家族(가족), 家族計劃(가족계획)" is 20 code points: on a line of 15 the four-character
    // word gives way to the next word that fits.
    EXPECT_EQ(examples(list, dictionary, "家", 150), "家族(가족), 家庭(가정)");
    EXPECT_EQ(examples(list, dictionary, "家", 60), "家族(가족)");
    EXPECT_EQ(examples(list, dictionary, "家", 50), "");

    // Each reading keeps its first place when its best word does not fit: 樂 gets a 악 word
    // and a 요 word before a second 락 word.
    const std::vector<Listed> music = {listed("6급", "樂", "즐길 락, 노래 악, 좋아할 요"),
                                       listed("6급", "音", "소리 음"),
                                       listed("6급", "器", "그릇 기"),
                                       listed("6급", "山", "메 산"),
                                       listed("6급", "快", "쾌할 쾌"),
                                       listed("6급", "園", "동산 원")};
    const std::string words = "낙원:樂園:\n쾌락:快樂:\n음악기:音樂器:\n악기:樂器:\n요산:樂山:\n";
    EXPECT_EQ(examples(music, words, "樂"), "樂園(낙원), 樂器(악기), 樂山(요산)");
    EXPECT_EQ(examples(music, words, "樂", 150), "樂園(낙원), 樂器(악기)");
}

TEST(ChardbExamples, InsultsAreNeverOffered) {
    const std::vector<Listed> list = {listed("6급", "病", "병 병"), listed("6급", "身", "몸 신"),
                                      listed("6급", "理", "다스릴 리")};
    // 病身 comes first in the dictionary and in every rule but this one.
    EXPECT_EQ(examples(list, "병신:病身:\n병리:病理:\n", "病"), "病理(병리)");
    EXPECT_EQ(examples(list, "병신:病身:\n", "身"), "");

    // Every word of the list is left out, whatever its reading.
    std::string dictionary;
    std::vector<Listed> listedFirsts;
    for (std::string_view insult : chardb::kInsults) {
        const std::string word(insult);
        std::size_t pos = 0, length = 0;
        std::string first;
        for (; pos < word.size(); ++length) {
            const std::size_t from = pos;
            platform::nextCodePoint(word, pos);
            if (from == 0) first = word.substr(0, pos);
        }
        std::string reading;
        for (std::size_t k = 0; k < length; ++k)
            reading += "가";
        dictionary += reading + ":" + word + ":\n";
        if (std::none_of(listedFirsts.begin(), listedFirsts.end(),
                         [&](const Listed& l) { return l.character == first; }))
            listedFirsts.push_back(listed("1급", first, "뜻 가"));
    }
    const auto rows = chardb::parseGradeList(gradeList(listedFirsts));
    const chardb::Dictionary dict(dictionary, rows);
    chardb::Summary summary;
    dict.addCounts(summary);
    EXPECT_EQ(summary.insultsLeftOut, chardb::kInsults.size());
    EXPECT_EQ(summary.candidateWords, 0u);
    for (const auto& row : rows)
        EXPECT_TRUE(dict.examplesFor(row).empty()) << row.character;
}

TEST(ChardbFile, CountsTheFirstWordsOfTheirReadingAndTheRowsShortenedToFit) {
    const std::vector<Listed> list = {listed("8급", "家", "집 가"), listed("8급", "族", "겨레 족"),
                                      listed("8급", "計", "셀 계"), listed("8급", "劃", "그을 획"),
                                      listed("1급", "庭", "뜰 정")};
    // 計劃 is the second word of 계획; 畵 is not listed.
    const std::string dictionary = "가족:家族:\n가계:家計:\n가족계획:家族計劃:\n가정:家庭:\n"
                                   "계획:計畵:\n계획:計劃:\n";
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict(dictionary, rows);

    // On a line of 22 code points 家族計劃 gives way to 家庭 for 家 and to 計畵 for 計; 族 and
    // 劃 keep theirs (18 code points).
    chardb::Summary summary;
    const std::string bytes = chardb::buildCharacterFile(rows, dict, codePointWidths(220), summary);
    for (const char* field :
         {"\t家族(가족), 家計(가계), 家庭(가정)\t", "\t家族(가족), 家族計劃(가족계획)\t",
          "\t家計(가계), 計劃(계획), 計畵(계획)\t", "\t計劃(계획), 家族計劃(가족계획)\t",
          "\t家庭(가정)\t"})
        EXPECT_NE(bytes.find(testing_support::cp949(field)), std::string::npos) << field;
    EXPECT_EQ(summary.examples, 11u);
    EXPECT_EQ(summary.examplesFirstOfReading, 9u); // all but 計劃, twice
    EXPECT_EQ(summary.rowsShortened, 2);
    EXPECT_EQ(summary.rowsShortenedToFewer, 0);
    EXPECT_EQ(summary.widestExamples, 220.0);
    EXPECT_EQ(summary.widestExamplesRow, 1);
    EXPECT_EQ(summary.widestMeaning, 40.0); // 겨레 족
    EXPECT_EQ(summary.widestMeaningRow, 2);

    // On a line of 15 every row but 庭 loses a word.
    chardb::Summary narrow;
    chardb::buildCharacterFile(rows, dict, codePointWidths(150), narrow);
    EXPECT_EQ(narrow.rowsShortened, 4);
    EXPECT_EQ(narrow.rowsShortenedToFewer, 4);
    EXPECT_EQ(narrow.examples, 7u);
    EXPECT_EQ(narrow.widestExamples, 140.0);
}

TEST(ChardbFile, AMeaningReadingWiderThanItsLineIsAnError) {
    const std::vector<Listed> list = {listed("8급", "九", "아홉 구"),
                                      listed("6급", "樂", "즐길 락, 노래 악, 좋아할 요")};
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict("", rows);
    chardb::Summary summary;
    EXPECT_NO_THROW(chardb::buildCharacterFile(rows, dict, codePointWidths(1000, 170), summary));
    try {
        chardb::buildCharacterFile(rows, dict, codePointWidths(1000, 160), summary);
        ADD_FAILURE() << "written";
    } catch (const DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("row 2 (樂, grade list line 3)"), std::string::npos) << what;
        EXPECT_NE(what.find("170.0 pixels wide, its line 160.0 pixels"), std::string::npos) << what;
    }
}

TEST(ChardbFile, RowsByGradeWithCrLfCodePage949AndTheFormlessLeftOut) {
    Listed ga = listed("7급", "家", "집 가");
    ga.strokes = "10";
    ga.radical = "宀"; // not in code page 949: number only
    ga.radicalNumber = "40";
    Listed formless = listed("1급", "几", "안석 궤");
    formless.form = "";
    Listed gang = listed("6급", "強", "강할 강");
    gang.form = "强";
    const std::vector<Listed> list = {ga, formless, listed("8급", "國", "나라 국"), gang};
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict("국가:國家:\n", rows);
    chardb::Summary summary;
    const std::string bytes = chardb::buildCharacterFile(rows, dict, codePointWidths(), summary);
    EXPECT_EQ(bytes, testing_support::cp949("1\t8급\t國\t나라 국\t국\t國家(국가)\t75\t木\t5\r\n"
                                            "2\t7급\t家\t집 가\t가\t國家(국가)\t40\t\t10\r\n"
                                            "3\t6급\t强\t강할 강\t강\t\t75\t木\t5\r\n"));
    EXPECT_EQ(summary.rows, 3);
    ASSERT_EQ(summary.leftOut.size(), 1u);
    EXPECT_EQ(summary.leftOut[0]->character, "几");
    EXPECT_EQ(summary.rowsWithoutExamples, std::vector<int>{3});
    EXPECT_EQ(summary.rowsByExampleCount[1], 2);
}

TEST(ChardbFile, StopsAtTextThatCodePage949CannotHold) {
    const std::vector<Listed> list = {listed("8급", "九", "아홉 구"),
                                      listed("7급", "包", "쌀 포(勹)")};
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict("", rows);
    chardb::Summary summary;
    try {
        chardb::buildCharacterFile(rows, dict, codePointWidths(), summary);
        ADD_FAILURE() << "written";
    } catch (const DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("row 2 (包, grade list line 3), field 4"), std::string::npos) << what;
        EXPECT_NE(what.find("U+52F9"), std::string::npos) << what;
    }
}

TEST(ChardbFile, MoreCharactersThanTheProgramHoldsIsAnError) {
    std::vector<Listed> list;
    for (char32_t c = 0x4E00; list.size() < 3501; ++c) {
        std::string s;
        platform::appendUtf8(c, s);
        if (platform::fitsCp949(s)) list.push_back(listed("1급", s, "뜻 음"));
    }
    const auto rows = chardb::parseGradeList(gradeList(list));
    const chardb::Dictionary dict("", rows);
    chardb::Summary summary;
    EXPECT_THROW(chardb::buildCharacterFile(rows, dict, codePointWidths(), summary), DataError);
}

} // namespace
