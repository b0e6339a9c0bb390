#include "drill/search.h"

#include "platform/utf8.h"

namespace drill {
namespace {

template <typename Match> std::string collect(const store::전역변수& data, Match&& match) {
    std::string result;
    for (int i = 1; i <= store::kRows; ++i) {
        const store::CharacterRow& row = data.한자DB[i];
        if (match(row)) result += resultLine(row);
    }
    return result;
}

} // namespace

std::string resultLine(const store::CharacterRow& row) {
    return "     " + row.grade() + "  " + row.glyph() + "  " + row.meaning() + "\r\n";
}

std::string readingSearch(const store::전역변수& data, std::string_view syllable) {
    if (syllable.empty()) return {};
    return collect(data, [&](const store::CharacterRow& row) {
        return platform::firstCharacter(row.reading()) == syllable;
    });
}

std::string strokeSearch(const store::전역변수& data, std::string_view strokes) {
    if (strokes.empty()) return {};
    return collect(data, [&](const store::CharacterRow& row) { return row.strokes() == strokes; });
}

Search::Search(const store::전역변수& data, 메인& form) : data_(data), form_(form) {
    form_.검색.onClick = [this] { on검색(); };
    form_.획수검색.onClick = [this] { on획수검색(); };
    form_.검색음.onEnter = [this] { form_.검색.press(); };
    form_.획수.onEnter = [this] { form_.획수검색.press(); };
}

void Search::on검색() {
    if (isEditing(form_)) return;
    const std::string& input = form_.검색음.text();
    if (input.empty()) return;
    form_.메뉴얼박스.setPlainText(readingSearch(data_, input));
}

void Search::on획수검색() {
    if (isEditing(form_)) return;
    const std::string& input = form_.획수.text();
    if (input.empty()) return;
    const std::string result = strokeSearch(data_, input);
    form_.메뉴얼박스.setWholeFontSize(12);
    form_.메뉴얼박스.setPlainText(result);
}

} // namespace drill
