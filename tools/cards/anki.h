// The Anki export: a text file that Anki's "Import" reads as it is (Anki 2.1.54 and later read
// its file headers). UTF-8, one note per line, six tab-separated columns: character,
// meaning-reading, reading, usage examples, notes page (HTML), tags.
#pragma once

#include "cards/deck.h"

#include <functional>
#include <string>
#include <vector>

namespace cards {

inline constexpr const char* kAnkiDeck = "Tarvik 한자";
inline constexpr const char* kAnkiNoteType = "Tarvik 한자";
// The column names, which are also the field names of the note type.
inline constexpr const char* kAnkiColumns[] = {"한자", "훈음", "음", "사용예", "메모", "태그"};
inline constexpr int kAnkiTagsColumn = 6;
// Tags: the grade (Tarvik::8급) and, for a character marked memorised, Tarvik::완료.
inline constexpr const char* kAnkiTagPrefix = "Tarvik::";
inline constexpr const char* kAnkiMemorisedTag = "Tarvik::완료";

// The file headers, each "#key:value" and LF.
std::string ankiHeaders();

// The whole file. `notesHtml` gives a card's notes page as HTML (empty when it has none).
std::string renderAnki(const std::vector<Card>& cards,
                       const std::function<std::string(const Card&)>& notesHtml);

} // namespace cards
