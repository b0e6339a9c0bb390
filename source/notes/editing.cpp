#include "notes/editing.h"

#include "notes/rtf_shared.h"

#include <QTextBlock>
#include <QTextList>
#include <algorithm>
#include <vector>

namespace notes {

namespace {

ListKind kindOf(const QTextList& list) {
    switch (list.format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return ListKind::Bulleted;
    default:
        return ListKind::Numbered;
    }
}

// Each level of a list has its own marker, as the rich-edit control and word processors nest
// them: a disc, a circle, a square; 1, a, i; then again.
QTextListFormat::Style styleFor(ListKind kind, int level) {
    static constexpr QTextListFormat::Style bullets[] = {
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    static constexpr QTextListFormat::Style numbers[] = {QTextListFormat::ListDecimal,
                                                         QTextListFormat::ListLowerAlpha,
                                                         QTextListFormat::ListLowerRoman};
    const auto i = static_cast<std::size_t>((std::max(level, 1) - 1) % 3);
    return kind == ListKind::Bulleted ? bullets[i] : numbers[i];
}

// The paragraphs the selection touches (the one at the insertion point without a selection).
std::vector<QTextBlock> selectedBlocks(const QTextCursor& cursor) {
    const QTextDocument* doc = cursor.document();
    std::vector<QTextBlock> blocks;
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last) break;
    }
    return blocks;
}

// The paragraph leaves its list and goes back to the indent it had of its own (the toolkit
// would keep the list's indent on it).
void leaveList(const QTextBlock& block) {
    QTextList* list = block.textList();
    if (!list) return;
    const int indent = block.blockFormat().indent();
    list->remove(block);
    QTextCursor c(block);
    QTextBlockFormat f = c.blockFormat();
    f.setIndent(indent);
    c.setBlockFormat(f);
}

} // namespace

std::optional<ListKind> listKindAt(const QTextCursor& cursor) {
    if (const QTextList* list = cursor.block().textList()) return kindOf(*list);
    return std::nullopt;
}

void toggleList(QTextCursor& cursor, ListKind kind) {
    const std::vector<QTextBlock> blocks = selectedBlocks(cursor);
    bool allOfKind = true;
    for (const QTextBlock& b : blocks)
        allOfKind = allOfKind && b.textList() && kindOf(*b.textList()) == kind;
    cursor.beginEditBlock();
    if (allOfKind) {
        for (const QTextBlock& b : blocks)
            leaveList(b);
    } else {
        // Items of a list already keep their level in the new one.
        const QTextList* before = blocks.front().textList();
        QTextListFormat format;
        format.setIndent(before ? before->format().indent() : 1);
        format.setStyle(styleFor(kind, format.indent()));
        QTextCursor all(cursor.document());
        all.setPosition(blocks.front().position());
        all.setPosition(blocks.back().position(), QTextCursor::KeepAnchor);
        all.createList(format);
    }
    cursor.endEditBlock();
}

void endList(QTextCursor& cursor) {
    cursor.beginEditBlock();
    for (const QTextBlock& b : selectedBlocks(cursor))
        leaveList(b);
    cursor.endEditBlock();
}

bool indentListItem(QTextCursor& cursor, int by) {
    const QTextBlock block = cursor.block();
    QTextList* list = block.textList();
    if (!list) return false;
    const ListKind kind = kindOf(*list);
    const int level = std::min(list->format().indent() + by, rtf::kMaxListLevel);
    if (level == list->format().indent()) return true;
    cursor.beginEditBlock();
    if (level < 1) {
        leaveList(block);
    } else {
        // The nearest item before it at that level, unless a shallower one comes first: an
        // item moved back out continues the list it came from, one moved in continues the
        // deeper list just before it.
        QTextList* join = nullptr;
        for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
            QTextList* l = b.textList();
            if (!l || l->format().indent() < level) break;
            if (l->format().indent() == level) {
                if (kindOf(*l) == kind) join = l;
                break;
            }
        }
        if (join) {
            join->add(block);
        } else {
            QTextListFormat format = list->format();
            format.setIndent(level);
            format.setStyle(styleFor(kind, level));
            QTextCursor item(block);
            item.createList(format);
        }
    }
    cursor.endEditBlock();
    return true;
}

bool endListAtEmptyItem(QTextCursor& cursor) {
    if (cursor.hasSelection()) return false;
    const QTextBlock block = cursor.block();
    QTextList* list = block.textList();
    if (!list || block.length() != 1) return false;
    // An empty paragraph has no text to take its format from; it keeps the one it was given
    // when Enter made it, the format of the text before it.
    const QTextCharFormat kept = block.charFormat();
    cursor.beginEditBlock();
    leaveList(block);
    cursor.setBlockCharFormat(kept);
    cursor.endEditBlock();
    cursor.setCharFormat(kept);
    return true;
}

bool isHiddenTextAt(const QTextDocument& doc, int position) {
    if (position < 0 || position >= doc.characterCount() - 1) return false;
    if (doc.characterAt(position) != QChar::ObjectReplacementCharacter) return false;
    const QTextBlock block = doc.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) {
            // A mark with no object behind it is where the box may break a long word.
            const int type = f.charFormat().objectType();
            return type == rtf::kHiddenTextObject || type == QTextFormat::NoObject;
        }
    }
    return false;
}

int stepOverHiddenText(QTextCursor cursor, bool forward) {
    cursor.clearSelection();
    const QTextDocument& doc = *cursor.document();
    const auto move = forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter;
    while (isHiddenTextAt(doc, forward ? cursor.position() : cursor.position() - 1))
        if (!cursor.movePosition(move)) break;
    cursor.movePosition(move);
    return cursor.position();
}

bool deleteBesideHiddenText(QTextCursor& cursor, bool forward) {
    if (cursor.hasSelection()) return false;
    const QTextDocument& doc = *cursor.document();
    const int at = cursor.position();
    if (!isHiddenTextAt(doc, forward ? at : at - 1)) return false;
    QTextCursor past(cursor);
    const auto move = forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter;
    while (isHiddenTextAt(doc, forward ? past.position() : past.position() - 1))
        if (!past.movePosition(move)) break;
    // Nothing visible beyond the hidden text: the key does nothing, as it does at the end.
    if (forward ? past.atEnd() : past.atStart()) return true;
    if (forward)
        past.deleteChar();
    else
        past.deletePreviousChar();
    return true;
}

} // namespace notes
