#include "cards/anki.h"

#include "cards/html.h"

namespace cards {

std::string ankiHeaders() {
    // The separator first: the column names are read with it.
    std::string h = "#separator:tab\n#html:true\n#columns:";
    bool first = true;
    for (const char* c : kAnkiColumns) {
        if (!first) h += '\t';
        first = false;
        h += c;
    }
    h += "\n#notetype:";
    h += kAnkiNoteType;
    h += "\n#deck:";
    h += kAnkiDeck;
    h += "\n#tags column:" + std::to_string(kAnkiTagsColumn) + "\n";
    return h;
}

std::string renderAnki(const std::vector<Card>& cards,
                       const std::function<std::string(const Card&)>& notesHtml) {
    std::string out = ankiHeaders();
    for (const Card& card : cards) {
        std::string line = textToHtml(card.glyph);
        // A line that starts with "#" is a comment to Anki.
        if (!line.empty() && line.front() == '#') line.replace(0, 1, "&#35;");
        for (const std::string* field : {&card.meaning, &card.reading, &card.examples}) {
            line += '\t';
            line += textToHtml(*field);
        }
        line += '\t';
        line += notesHtml(card);
        line += '\t';
        line += kAnkiTagPrefix + card.grade;
        if (card.memorised) {
            line += ' ';
            line += kAnkiMemorisedTag;
        }
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace cards
