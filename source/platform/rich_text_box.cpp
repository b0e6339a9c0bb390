#include "platform/rich_text_box.h"

#include <QTextCharFormat>

namespace platform {

RichTextBox::RichTextBox() : cursor_(&document_) {
    document_.setUndoRedoEnabled(false);
}

void RichTextBox::setPlainText(const std::string& text) {
    // Keep the box's default font: plain text takes the font the box had.
    // Lines may end in CR LF, as the program's own texts do; each ends one paragraph.
    QString plain = QString::fromStdString(text);
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    document_.setPlainText(plain);
    cursor_ = QTextCursor(&document_);
    redraw();
}

std::string RichTextBox::plainText() const {
    return document_.toPlainText().toStdString();
}

void RichTextBox::setWholeFontSize(double points) {
    QFont f = document_.defaultFont();
    f.setPointSizeF(points);
    document_.setDefaultFont(f);
    QTextCursor all(&document_);
    all.select(QTextCursor::Document);
    QTextCharFormat size;
    size.setFontPointSize(points);
    all.mergeCharFormat(size);
    redraw();
}

} // namespace platform
