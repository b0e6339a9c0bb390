// The rich-text box element over a Qt text document: the one element that needs Qt Gui, so it
// is a library of its own that only the notes pages and the window link.
#pragma once

#include "platform/elements.h"

#include <QTextCursor>
#include <QTextDocument>
#include <string>

namespace platform {

class QtRichTextBox final : public RichTextBox {
public:
    QtRichTextBox();

    // The content. The window shows this very document, so changes to it appear at once.
    QTextDocument& document() { return document_; }
    const QTextDocument& document() const { return document_; }

    void setPlainText(const std::string& text) override;
    std::string plainText() const override;
    void setWholeFontSize(double points) override;

    // The selection (or the insertion point). The window keeps it in step with its widget.
    QTextCursor& cursor() { return cursor_; }
    const QTextCursor& cursor() const { return cursor_; }
    void setCursor(const QTextCursor& c) { cursor_ = c; }
    // Call after the document was filled anew: the insertion point goes to the start.
    void contentReplaced();

    SelectionFormat selectionFormat() const override;
    void setSelectionFont(const std::string& family) override;
    void setSelectionSize(double points) override;
    void setSelectionBold(bool on) override;
    void setSelectionItalic(bool on) override;
    void setSelectionStrikethrough(bool on) override;
    void setSelectionUnderline(bool on) override;
    void setSelectionColor(Rgb color) override;

private:
    void mergeIntoSelection(const QTextCharFormat& format);

    QTextDocument document_;
    QTextCursor cursor_;
};

} // namespace platform
