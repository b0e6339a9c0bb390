// The run and paragraph builder of the RTF reader: puts the text, pictures, hidden text and
// paragraphs the reader finds into the document with as few insertions as it can, and bounds
// what a page costs the document.
#pragma once

#include "notes/rtf_destinations.h"
#include "notes/rtf_formats.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariantMap>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace notes::rtf {

// What a page may cost the document: every paragraph and every run of one format costs it a
// few microseconds and a few hundred bytes, far more than its bytes cost the reader, and the
// box lays out a paragraph whole, so a very long one holds the window up. A paragraph of more
// than kMaxParagraphCharacters shown characters goes on in a new paragraph of the same format
// (its text all kept; a save writes the paragraph ends there). Past kMaxParagraphs paragraphs,
// each kFoldedParagraphs further paragraphs are shown as one, their ends as line breaks, in the
// paragraph format before them (and no more of them than kMaxParagraphCharacters characters
// hold), in no list; no text is lost and no paragraph grows long. Past kMaxRuns runs further text
// takes the last run's format (and hidden text is not kept); past kMaxPictures pictures further
// ones are not kept.
inline constexpr std::size_t kMaxParagraphCharacters = 1u << 16;
// Qt lays out a paragraph in time that grows with the square of its runs of one format, so a
// paragraph of more than kMaxParagraphRuns runs (text of one format, pictures, hidden text)
// goes on in a new paragraph of the same format as well (a save writes the paragraph end).
inline constexpr std::size_t kMaxParagraphRuns = 256;
// Qt breaks a line inside a word only after it has looked for a place to break it at the word's
// end, for every line of the word, so a word of n characters costs its paragraph's layout time
// in n squared (a paragraph of 65,536 letters and no space took 0.9 s). After
// kMaxUnbrokenCharacters shown characters with no space or tab between them, an object
// replacement character in the text's own format follows, where the box may break the line:
// it takes no room and shows nothing (no object is behind it), the box breaks the word across
// lines there or anywhere as before, and a save does not write it (it is no text of a page).
inline constexpr std::size_t kMaxUnbrokenCharacters = 1024;
// Qt's cost for each paragraph it takes in grows with the paragraphs it holds once its tree of
// text pieces no longer fits the processor's cache (10 MiB in 100,000 paragraphs took 13 times
// 1 MiB in 10,000, and 64 MiB in 16 million empty paragraphs, folded by 64 past 250,000,
// 1.7 to 2.6 s): past 60,000 paragraphs a page folds, by 1,024 (a page that long is no
// learner's notes page; the 50,000 list items of kMaxPageListItems stay within it).
inline constexpr std::size_t kMaxParagraphs = 60'000;
inline constexpr std::size_t kFoldedParagraphs = 1024;
inline constexpr std::size_t kMaxRuns = 200'000;
inline constexpr std::size_t kMaxPictures = 10'000;
// Qt's list does work in the number of its items for each item added to it, so a list of more
// items goes on in another list of the same format every kMaxListItems items (marked as going
// on, kListContinues; a save writes one list). The box numbers each of them from 1.
inline constexpr std::size_t kMaxListItems = 256;
// Even so each item costs the document that work, so past kMaxPageListItems list items further
// paragraphs of lists are paragraphs of no list (with their indents; a save writes them so).
inline constexpr std::size_t kMaxPageListItems = 50'000;
static_assert(kMaxPageListItems < kMaxParagraphs, "the list items' bound comes before the fold");

// The formats of a stretch of text, with font and colours as table numbers.
struct RunKey {
    int font = INT_MIN; // INT_MIN: a font the table does not have
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, underline = false, strike = false;
    bool hidden = false;
    Vertical vertical = Vertical::Normal;
    int raise = 0;
    int color = -1;      // -1: the automatic colour
    int background = -1; // -1: none
    friend bool operator==(const RunKey&, const RunKey&) = default;
};

// A paragraph as the page gives it when it ends.
struct PageParagraph {
    ParagraphValues values;
    std::optional<ListValues> list;
    // Items of one list source (an \ls number; 0 for rich-edit lists) with the same list values
    // belong to one list while no paragraph outside a list comes between them.
    int listSource = 0;
};

class Builder {
public:
    Builder(QTextDocument& doc, const FontTable& fonts, const ColorTable& colors);

    // A character of text (never a paragraph end) in the formats of `key`.
    void append(const RunKey& key, char32_t cp);
    // How many more characters in the formats of `key` append() would put on the run being
    // read as they come, none of them reaching a bound (0: append() has to see each).
    std::size_t roomInRun(const RunKey& key) const {
        if (!extendsRun(key)) return 0;
        return paragraphChars_ < kMaxParagraphCharacters ? kMaxParagraphCharacters - paragraphChars_
                                                         : 0;
    }
    // Characters that roomInRun() left room for, as append() would put them on the run: one,
    // or a stretch of ASCII.
    void appendToRun(char32_t cp);
    void appendToRun(std::string_view ascii);
    // The end of a paragraph; `key` gives the formats of its paragraph mark.
    void endParagraph(const PageParagraph& p, const RunKey& key);
    // The end of a paragraph that the page gave the very format of the paragraph before.
    void endParagraphAsBefore(const RunKey& key);
    void picture(const Picture& p, const RunKey& key);
    // Puts the pending text into the document now, in the formats the tables give it now
    // (before a table changes what a key means).
    void flush() { flushRun(); }
    // True when the paragraph being read holds kMaxParagraphCharacters shown characters, or
    // kMaxParagraphRuns runs and text of `next` would begin another.
    bool paragraphFull(const RunKey& next) const {
        return paragraphChars_ >= kMaxParagraphCharacters ||
               (paragraphRuns_ >= kMaxParagraphRuns && !(haveRunKey_ && next == paragraphKey_));
    }
    // The same for a picture, which is a run of its own.
    bool paragraphFull() const {
        return paragraphChars_ >= kMaxParagraphCharacters || paragraphRuns_ >= kMaxParagraphRuns;
    }
    // The end of the page; `last` is the paragraph still open.
    void finish(const PageParagraph& last, const RunKey& key);

private:
    // The block format the cursor's block has, and the list it is an item of (-1: none).
    struct Applied {
        ParagraphValues values;
        int level = 0;
        int listObject = -1;
        friend bool operator==(const Applied&, const Applied&) = default;
    };
    struct OpenList {
        ListValues values;
        int source = 0;
        int object = -1; // the QTextList's object index; -1: not made yet
        std::size_t items = 0;
    };

    // True when text in the formats of `key` is more text of the run being read.
    bool extendsRun(const RunKey& key) const {
        return pendingBreaks_ == 0 && !runText_.isEmpty() && !key.hidden && haveRunKey_ &&
               runs_ + 1 < kMaxRuns && key == runKey_ && key == paragraphKey_;
    }
    void addShown(char32_t cp);
    void spillRun();
    void apply(const PageParagraph& p, const RunKey& key);
    void prepareBreaks(const RunKey& key);
    void appendBreaks();
    void flushRun();
    void leaveListForFolding();
    const QTextCharFormat& formatOf(const RunKey& key);
    bool folding() const { return paragraphs_ >= kMaxParagraphs; }

    QTextDocument& doc_;
    QTextCursor cursor_;
    const FontTable& fonts_;
    const ColorTable& colors_;
    // Text in no font the page names is in the document's default font, said outright so that
    // a page saved and read again comes back with the very same formats.
    const QString defaultFamily_;

    std::vector<std::pair<RunKey, QTextCharFormat>> formats_;
    QVariantMap charsets_; // family -> \fcharset, of the fonts text is in (kFontCharsets)
    unsigned tablesSeen_ = ~0u;

    // The run of text with one format not yet in the document.
    RunKey runKey_;
    QString runText_;
    std::size_t pendingBreaks_ = 0;
    std::size_t paragraphs_ = 1;     // in the document, with the one being read
    std::size_t folded_ = 0;         // paragraphs shown as part of the one before, since the last
    std::size_t runs_ = 0;           // in the document
    std::size_t paragraphChars_ = 0; // shown characters of the paragraph being read
    std::size_t paragraphRuns_ = 0;  // runs begun in the paragraph being read
    RunKey paragraphKey_;            // the formats of its last run of text
    bool haveRunKey_ = false;        // false when its last run is no text (or it has none)
    std::size_t blockChars_ = 0;     // characters of the block being built
    std::size_t unbroken_ = 0;       // shown characters since a space, tab or line end
    std::size_t pictures_ = 0;
    std::size_t listItems_ = 0; // paragraphs put into lists

    // The last hidden text put in: where it ends, its formats and its text.
    int hiddenEnd_ = -1;
    QTextCharFormat hiddenFormat_;
    QString hiddenText_;

    Applied applied_;
    PageParagraph last_;                             // the format the last paragraph end gave
    std::array<OpenList, kMaxListLevel + 1> open_{}; // by level; [0] unused
};

} // namespace notes::rtf
