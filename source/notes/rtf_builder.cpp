#include "notes/rtf_builder.h"

#include <QTextList>
#include <algorithm>
#include <cstring>

namespace notes::rtf {
namespace {

// A run of text longer than this many UTF-16 units goes into the document as it grows, so that
// what is not in the document yet stays small (a page of one format is one run).
constexpr qsizetype kSpillUnits = 1 << 14;

void appendTo(QString& text, char32_t cp) {
    if (cp < 0x10000) {
        text += QChar(char16_t(cp));
    } else {
        text += QChar(QChar::highSurrogate(cp));
        text += QChar(QChar::lowSurrogate(cp));
    }
}

} // namespace

Builder::Builder(QTextDocument& doc, const FontTable& fonts, const ColorTable& colors)
    : doc_(doc), cursor_(&doc), fonts_(fonts), colors_(colors),
      defaultFamily_(doc.defaultFont().family()) {
    // The document makes its root frame when first asked for it, and numbers it among the
    // lists: made first, it leaves the lists the same numbers however the page is built.
    doc.rootFrame();
}

void Builder::append(const RunKey& key, char32_t cp) {
    // Most characters are more text of the run being read.
    if (extendsRun(key)) {
        appendToRun(cp);
        return;
    }
    if (!haveRunKey_ || !(key == paragraphKey_)) {
        ++paragraphRuns_;
        paragraphKey_ = key;
        haveRunKey_ = true;
    }
    const bool atBound = runs_ + 1 >= kMaxRuns;
    if (key.hidden && atBound) return;
    if (!key.hidden) {
        ++paragraphChars_;
        ++blockChars_;
    }
    if (pendingBreaks_ > 0) {
        prepareBreaks(key);
        appendBreaks();
    }
    if (!runText_.isEmpty() && !(key == runKey_)) {
        // Hidden text of the same formats is one object however the page named them (two
        // entries of the colour table can be the same colour), as a save writes it.
        if (key.hidden && runKey_.hidden) {
            const QTextCharFormat next = formatOf(key);
            if (next == formatOf(runKey_)) {
                appendTo(runText_, cp);
                return;
            }
        }
        // Past the bound text joins the run before it, unless that one is hidden.
        if (atBound && !runKey_.hidden) {
            addShown(cp);
            return;
        }
        flushRun();
    }
    runKey_ = key;
    if (key.hidden)
        appendTo(runText_, cp);
    else
        addShown(cp);
}

void Builder::appendToRun(char32_t cp) {
    ++paragraphChars_;
    ++blockChars_;
    addShown(cp);
}

void Builder::appendToRun(std::string_view ascii) {
    paragraphChars_ += ascii.size();
    blockChars_ += ascii.size();
    // As addShown() for each character.
    while (!ascii.empty()) {
        const std::size_t n = std::min(ascii.size(), kMaxUnbrokenCharacters - unbroken_);
        // The characters after the last space or tab among the n.
        const auto* space = static_cast<const char*>(memrchr(ascii.data(), ' ', n));
        const auto* tab = static_cast<const char*>(memrchr(ascii.data(), '\t', n));
        const char* last = space && tab ? std::max(space, tab) : space ? space : tab;
        unbroken_ = last ? std::size_t(ascii.data() + n - last - 1) : unbroken_ + n;
        runText_.append(QLatin1StringView(ascii.data(), qsizetype(n)));
        ascii.remove_prefix(n);
        if (unbroken_ == kMaxUnbrokenCharacters) {
            runText_ += QChar::ObjectReplacementCharacter;
            unbroken_ = 0;
        }
        if (runText_.size() >= kSpillUnits) spillRun();
    }
}

// A shown character onto the run, and a place the box may break a long word at after it.
void Builder::addShown(char32_t cp) {
    appendTo(runText_, cp);
    if (cp == ' ' || cp == '\t' || cp == QChar::LineSeparator) {
        unbroken_ = 0;
    } else if (++unbroken_ == kMaxUnbrokenCharacters) {
        runText_ += QChar::ObjectReplacementCharacter;
        unbroken_ = 0;
    }
    if (runText_.size() >= kSpillUnits) spillRun();
}

// Puts the text of the shown run being read into the document but for its last character: the
// run goes on (more text and paragraph ends join it, in its formats), as if it had all waited.
void Builder::spillRun() {
    if (runKey_.hidden) return;
    const qsizetype keep = runText_.back().isLowSurrogate() ? 2 : 1;
    if (runText_.size() <= keep) return;
    cursor_.insertText(runText_.first(runText_.size() - keep), formatOf(runKey_));
    runText_.remove(0, runText_.size() - keep);
}

void Builder::endParagraph(const PageParagraph& p, const RunKey& key) {
    if (!folding()) {
        last_ = p;
        apply(p, key);
    }
    ++pendingBreaks_;
    paragraphChars_ = paragraphRuns_ = 0;
    haveRunKey_ = false;
}

void Builder::endParagraphAsBefore(const RunKey& key) {
    // An item of the list before: counted, and in a list going on once that one is full.
    if (!folding() && applied_.listObject >= 0) {
        OpenList& list = open_[std::size_t(applied_.level)];
        if (list.items >= kMaxListItems || listItems_ >= kMaxPageListItems) {
            apply(last_, key);
        } else {
            ++list.items;
            ++listItems_;
        }
    }
    ++pendingBreaks_;
    paragraphChars_ = paragraphRuns_ = 0;
    haveRunKey_ = false;
}

void Builder::picture(const Picture& p, const RunKey& key) {
    if (pictures_ >= kMaxPictures) return;
    if (pendingBreaks_ > 0) {
        prepareBreaks(key);
        appendBreaks();
    }
    flushRun();
    cursor_.insertText(QString(QChar::ObjectReplacementCharacter), keepPicture(doc_, p));
    ++pictures_;
    unbroken_ = 0;
    ++paragraphRuns_;
    haveRunKey_ = false;
    ++paragraphChars_;
    ++blockChars_;
}

void Builder::finish(const PageParagraph& last, const RunKey& key) {
    // The paragraph mark that ends the last paragraph does not open another one.
    if (pendingBreaks_ > 0)
        --pendingBreaks_;
    else if (!folding())
        apply(last, key);
    if (pendingBreaks_ > 0) {
        prepareBreaks(key);
        appendBreaks();
    }
    flushRun();
    if (pictures_ > 0) showKeptPictures(doc_);
    doc_.setProperty(kFontCharsets, charsets_);
}

// Gives the paragraph whose end the reader met (the cursor's block) its format, when it
// differs from the one the block has.
void Builder::apply(const PageParagraph& given, const RunKey& key) {
    PageParagraph bounded;
    if (given.list && listItems_ >= kMaxPageListItems) {
        bounded.values = given.values;
        bounded.listSource = given.listSource;
    }
    const PageParagraph& p = given.list && listItems_ >= kMaxPageListItems ? bounded : given;
    int level = 0;
    OpenList* list = nullptr;
    bool fresh = false, continues = false;
    if (!p.list) {
        open_.fill({});
    } else {
        // An item ends the lists of the levels below its own and continues or starts its own.
        level = std::clamp(p.list->level, 1, kMaxListLevel);
        for (int l = level + 1; l <= kMaxListLevel; ++l)
            open_[l] = {};
        list = &open_[level];
        if (list->object < 0 || !(list->values == *p.list) || list->source != p.listSource) {
            *list = {*p.list, p.listSource, -1, 0};
            fresh = true;
        } else if (list->items >= kMaxListItems) {
            continues = fresh = true;
            list->items = 0;
        }
    }
    Applied next{p.values, level, list ? list->object : -1};
    if (!fresh && next == applied_) {
        if (list) {
            ++list->items;
            ++listItems_;
        }
        return;
    }

    if (pendingBreaks_ > 0) {
        prepareBreaks(key);
        appendBreaks();
    }
    flushRun();
    QTextBlockFormat f = blockFormatOf(p.values, level, doc_.indentWidth());
    if (fresh) {
        cursor_.setBlockFormat(f);
        QTextListFormat lf = listFormatOf(*p.list);
        if (continues) lf.setProperty(kListContinues, true);
        list->object = cursor_.createList(lf)->objectIndex();
        next.listObject = list->object;
    } else {
        if (next.listObject >= 0) f.setObjectIndex(next.listObject);
        cursor_.setBlockFormat(f);
    }
    if (list) {
        ++list->items;
        ++listItems_;
    }
    applied_ = next;
}

// Paragraph ends go into the text of a shown run (one insertion for many paragraphs is much
// faster than one each): into the run before them, or one in the formats of `key`.
void Builder::prepareBreaks(const RunKey& key) {
    if (!runText_.isEmpty() && runKey_.hidden) flushRun();
    if (runText_.isEmpty()) {
        runKey_ = key;
        runKey_.hidden = false;
    }
}

void Builder::appendBreaks() {
    unbroken_ = 0;
    for (; pendingBreaks_ > 0; --pendingBreaks_) {
        if (runText_.size() >= kSpillUnits) spillRun();
        if (!folding()) {
            runText_ += QChar::ParagraphSeparator;
            ++paragraphs_;
            blockChars_ = 0;
            if (folding() && applied_.listObject >= 0) leaveListForFolding();
        } else if (++folded_ >= kFoldedParagraphs || blockChars_ >= kMaxParagraphCharacters) {
            runText_ += QChar::ParagraphSeparator;
            folded_ = 0;
            blockChars_ = 0;
        } else {
            runText_ += QChar::LineSeparator;
            ++blockChars_;
        }
    }
}

// The paragraphs past kMaxParagraphs are folded into blocks of no list: a list would grow by
// each of them, and each item added costs the list work in its length.
void Builder::leaveListForFolding() {
    flushRun();
    cursor_.setBlockFormat(blockFormatOf(applied_.values, 0, doc_.indentWidth()));
    applied_ = {applied_.values, 0, -1};
    open_.fill({});
}

void Builder::flushRun() {
    if (runText_.isEmpty()) return;
    if (runKey_.hidden) {
        // Hidden text is one object in the text, which takes no room and carries the text.
        RunKey shown = runKey_;
        shown.hidden = false;
        QTextCharFormat f = formatOf(shown);
        f.setObjectType(kHiddenTextObject);
        if (cursor_.position() == hiddenEnd_ && f == hiddenFormat_) {
            // Right after hidden text of the same formats (the run was put in early, before
            // a table changed): one object still.
            hiddenText_ += runText_;
            QTextCursor last(cursor_);
            last.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            f.setProperty(kHiddenText, hiddenText_);
            last.setCharFormat(f);
        } else {
            hiddenFormat_ = f;
            hiddenText_ = runText_;
            f.setProperty(kHiddenText, hiddenText_);
            cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
            hiddenEnd_ = cursor_.position();
        }
    } else {
        cursor_.insertText(runText_, formatOf(runKey_));
    }
    runText_.resize(0); // keeps its room for the next run
    ++runs_;
}

const QTextCharFormat& Builder::formatOf(const RunKey& key) {
    // Formats are kept for reuse: the document looks each one up by its hash, which a format
    // computes once. A table that grew may have changed what a key means.
    const unsigned tables = fonts_.generation() + colors_.generation();
    if (tables != tablesSeen_) {
        formats_.clear();
        tablesSeen_ = tables;
    }
    for (const auto& [k, f] : formats_)
        if (k == key) return f;
    if (formats_.size() >= 256) formats_.clear();
    CharValues v;
    const Font* font = fonts_.find(key.font);
    v.font = font && !font->name.empty() ? font->name : defaultFamily_.toStdString();
    v.halfPoints = key.halfPoints;
    v.bold = key.bold;
    v.italic = key.italic;
    v.underline = key.underline;
    v.strike = key.strike;
    v.color = colors_.find(key.color);
    v.background = colors_.find(key.background);
    v.vertical = key.vertical;
    v.raise = key.raise;
    if (font && font->charset >= 0) {
        const QString family = QString::fromStdString(v.font);
        if (!charsets_.contains(family)) charsets_.insert(family, font->charset);
    }
    formats_.emplace_back(key, charFormatOf(v));
    return formats_.back().second;
}

} // namespace notes::rtf
