#include "window/notes_edit.h"

#include "notes/editing.h"
#include "window/guard.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextImageFormat>
#include <QWheelEvent>

namespace window {

NotesEdit::NotesEdit(rich_text::QtRichTextBox& box, QWidget* parent)
    : QTextEdit(parent), box_(box) {}

template <typename Edit> bool NotesEdit::withCursor(Edit edit) {
    QTextCursor c = textCursor();
    const bool done = edit(c);
    if (done) setTextCursor(c);
    return done;
}

void NotesEdit::toggleBold() {
    const platform::SelectionFormat now = box_.selectionFormat();
    box_.setSelectionBold(!now.bold.value_or(false));
}

void NotesEdit::toggleItalic() {
    const platform::SelectionFormat now = box_.selectionFormat();
    box_.setSelectionItalic(!now.italic.value_or(false));
}

void NotesEdit::toggleUnderline() {
    const platform::SelectionFormat now = box_.selectionFormat();
    box_.setSelectionUnderline(!now.underline.value_or(false));
}

void NotesEdit::commitComposition() {
    if (composing_.isEmpty()) return;
    // The input method commits its composition itself when asked (it sends the text back at
    // once); when none is there to do so, the box does it with the text it was shown.
    QGuiApplication::inputMethod()->commit();
    if (composing_.isEmpty()) return;
    QInputMethodEvent done;
    done.setCommitString(composing_);
    inputMethodEvent(&done);
    QGuiApplication::inputMethod()->reset();
}

void NotesEdit::inputMethodEvent(QInputMethodEvent* event) {
    QTextEdit::inputMethodEvent(event);
    composing_ = event->preeditString();
}

bool NotesEdit::editingKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods =
        event.modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event.key();
    const bool editable = !isReadOnly();
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const bool shift = mods & Qt::ShiftModifier;
        if (key == Qt::Key_S && !shift) {
            if (onSave) onSave();
            return true;
        }
        if (!editable) return false;
        switch (key) {
        case Qt::Key_Z:
            shift ? redo() : undo();
            return true;
        case Qt::Key_Y:
            if (shift) return false;
            redo();
            return true;
        case Qt::Key_B:
        case Qt::Key_I:
        case Qt::Key_U:
            if (shift) return false;
            key == Qt::Key_B ? toggleBold() : key == Qt::Key_I ? toggleItalic() : toggleUnderline();
            return true;
        case Qt::Key_L:
        case Qt::Key_N:
            if (!shift) return false;
            return withCursor([key](QTextCursor& c) {
                notes::toggleList(c, key == Qt::Key_L ? notes::ListKind::Bulleted
                                                      : notes::ListKind::Numbered);
                return true;
            });
        default:
            return false;
        }
    }
    const bool shiftOnly = mods == Qt::ShiftModifier;
    if (mods != Qt::NoModifier && !shiftOnly) return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // In a list item Tab and Shift+Tab change its level; elsewhere Tab types a tab.
        if (!editable) return false;
        return withCursor([&](QTextCursor& c) {
            return notes::indentListItem(c, key == Qt::Key_Backtab || shiftOnly ? -1 : 1);
        });
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!editable || shiftOnly) return false;
        return withCursor([](QTextCursor& c) { return notes::endListAtEmptyItem(c); });
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!editable || shiftOnly) return false;
        return withCursor([key](QTextCursor& c) {
            return notes::deleteBesideHiddenText(c, key == Qt::Key_Delete);
        });
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = (key == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
        QTextCursor c = textCursor();
        if (!shiftOnly && c.hasSelection()) return false; // the selection collapses first
        const int at = c.position();
        if (!notes::isHiddenTextAt(*document(), forward ? at : at - 1)) return false;
        c.setPosition(notes::stepOverHiddenText(c, forward),
                      shiftOnly ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(c);
        return true;
    }
    default:
        return false;
    }
}

void NotesEdit::keyPressEvent(QKeyEvent* event) {
    commitComposition();
    bool done = false;
    guarded([&] { done = editingKey(*event); });
    if (done) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

std::unique_ptr<QMenu> NotesEdit::contextMenu(const QPoint& pos) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(pos));
    if (isReadOnly()) return menu;
    menu->addSeparator();
    const std::optional<notes::ListKind> kind = notes::listKindAt(textCursor());
    const auto listEntry = [&](const char* caption, const char* keys, notes::ListKind k) {
        QAction* a = menu->addAction(QString::fromUtf8(caption), this, [this, k] {
            guarded([&] {
                withCursor([k](QTextCursor& c) {
                    notes::toggleList(c, k);
                    return true;
                });
            });
        });
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setCheckable(true);
        a->setChecked(kind == k);
    };
    listEntry("글머리 기호 목록", "Ctrl+Shift+L", notes::ListKind::Bulleted);
    listEntry("번호 매기기 목록", "Ctrl+Shift+N", notes::ListKind::Numbered);
    QAction* end = menu->addAction(QStringLiteral("목록 끝내기"), this, [this] {
        guarded([&] {
            withCursor([](QTextCursor& c) {
                notes::endList(c);
                return true;
            });
        });
    });
    end->setEnabled(kind.has_value());
    return menu;
}

void NotesEdit::contextMenuEvent(QContextMenuEvent* event) {
    commitComposition();
    const std::unique_ptr<QMenu> menu = contextMenu(event->pos());
    menu->exec(event->globalPos());
}

QMimeData* NotesEdit::createMimeDataFromSelection() const {
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    if (!data) return data;
    // A picture is an <img> in the HTML and nothing in the plain text; a literal U+FFFC in
    // either is no character of the page.
    if (data->hasHtml()) {
        QString html = data->html();
        html.remove(QChar::ObjectReplacementCharacter);
        data->setHtml(html);
    }
    if (data->hasText()) {
        QString text = data->text();
        text.remove(QChar::ObjectReplacementCharacter);
        data->setText(text);
    }
    return data;
}

bool NotesEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void NotesEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasImage() || source->hasHtml()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull()) return;
    const QUrl name(QStringLiteral("pasted:%1").arg(++pasted_));
    document()->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(image.width());
    f.setHeight(image.height());
    textCursor().insertImage(f);
}

void NotesEdit::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (onZoomWheel) onZoomWheel(event->angleDelta().y());
        event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
}

} // namespace window
