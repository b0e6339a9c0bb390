// Editing commands of the notes box on its text document: lists made, indented and ended, and
// hidden text stepped over as the rich-edit control steps over it. The window's notes box calls
// them from its keys and its context menu; each works on the box's own cursor, so the box's
// undo history holds it as one step.
#pragma once

#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace notes {

enum class ListKind { Bulleted, Numbered };

// The kind of list the paragraph at the cursor is an item of, if any.
std::optional<ListKind> listKindAt(const QTextCursor& cursor);

// Makes the paragraphs of the selection (or the one at the insertion point) items of a new list
// of `kind`; when they all are items of a list of that kind already, they leave it instead.
void toggleList(QTextCursor& cursor, ListKind kind);

// The paragraphs of the selection leave their lists (the text stays where it is).
void endList(QTextCursor& cursor);

// Moves the list item at the cursor `by` levels deeper (1) or shallower (-1), joining a list of
// the same kind at that level just before it; an item moved above the first level leaves the
// list. False, and nothing changes, when the paragraph is no list item.
bool indentListItem(QTextCursor& cursor, int by);

// Enter on an empty list item: the item leaves its list and keeps the character format it had,
// so the text typed next looks as the text around it. False, and nothing changes, when the
// paragraph at the cursor is no empty list item or there is a selection.
bool endListAtEmptyItem(QTextCursor& cursor);

// True when the character at `position` is hidden text (one object in the document that
// carries the page's hidden text and takes no room), or a place the reader gave a long word
// for the box to break it at (rtf::kMaxUnbrokenCharacters), which shows nothing either.
bool isHiddenTextAt(const QTextDocument& doc, int position);

// The insertion point one visible character after (`forward`) or before the cursor's: hidden
// text beside it is crossed together with the character next to it, so the caret never stops
// inside it. At the end (or start) of the document, the end (or start).
int stepOverHiddenText(QTextCursor cursor, bool forward);

// Delete (forward) or Backspace beside hidden text, with no selection: removes the visible
// character past the hidden text and leaves the hidden text in place. False, and nothing
// changes, when no hidden text is beside the cursor in that direction (the usual key applies).
bool deleteBesideHiddenText(QTextCursor& cursor, bool forward);

} // namespace notes
