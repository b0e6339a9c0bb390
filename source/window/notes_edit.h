// The notes box's widget: a rich-text editor over the box's document, with the keys and the
// context menu of the learner's editing (undo, save, bold, lists, hidden text), pictures
// pasted or dropped into it, and the Hangul input method's composition committed before any
// key acts.
#pragma once

#include "rich_text/rich_text_box.h"

#include <QTextEdit>
#include <functional>
#include <memory>

class QMenu;

namespace window {

class NotesEdit : public QTextEdit {
public:
    NotesEdit(rich_text::QtRichTextBox& box, QWidget* parent);

    // Ctrl+S: what 저장 does (the window presses 편집 while it offers to save).
    std::function<void()> onSave;
    // Ctrl with the wheel zooms the window, never the box's own text (which would change the
    // page's default font, and so the page saved).
    std::function<void(int)> onZoomWheel;

    // The context menu at `pos` (in the widget's coordinates): the toolkit's own entries (undo
    // and redo among them), then, while editing, the list entries.
    std::unique_ptr<QMenu> contextMenu(const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // What a copy gives other programs: the text without the object replacement characters
    // that stand for pictures (and for the places the box may break a long word at).
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // True when the key was one of the box's own and has been acted on.
    bool editingKey(const QKeyEvent& event);
    // A syllable the input method is still composing goes into the text first, as the input
    // method itself puts it there when a key it does not compose with arrives.
    void commitComposition();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    // Runs `edit` on a copy of the widget's cursor and makes the result the widget's cursor.
    template <typename Edit> bool withCursor(Edit edit);

    rich_text::QtRichTextBox& box_;
    QString composing_; // the input method's composition not yet in the text
    int pasted_ = 0;
};

} // namespace window
