// The rich-text box: an element whose content is a real text document.
#pragma once

#include "platform/elements.h"

#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The seven formats of a selection. A value the selection cannot give (it mixes two fonts, say)
// is empty.
struct SelectionFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> strikethrough;
    std::optional<bool> underline;
    std::optional<Rgb> color;
};

class RichTextBox : public Element {
public:
    RichTextBox();

    // The content. The window shows this very document, so changes to it appear at once.
    QTextDocument& document() { return document_; }
    const QTextDocument& document() const { return document_; }

    // Replaces the whole content by plain text (an empty text empties the box).
    void setPlainText(const std::string& text);
    void clear() { setPlainText({}); }
    std::string plainText() const;

    Rgb background() const { return background_; }
    void setBackground(Rgb c) { assign(background_, c); }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { assign(readOnly_, r); }

    // Sets the font size of the whole content and of text typed later.
    void setWholeFontSize(double points);

    // The selection (or the insertion point). The window keeps it in step with its widget.
    QTextCursor& cursor() { return cursor_; }
    const QTextCursor& cursor() const { return cursor_; }
    void setCursor(const QTextCursor& c) { cursor_ = c; }
    // Call after the document was filled anew: the insertion point goes to the start.
    void contentReplaced();

    // The formats of the selection; with no selection, those of the insertion point.
    SelectionFormat selectionFormat() const;
    // Formats the selection (with no selection, the text typed next).
    void setSelectionFont(const std::string& family);
    void setSelectionSize(double points);
    void setSelectionBold(bool on);
    void setSelectionItalic(bool on);
    void setSelectionStrikethrough(bool on);
    void setSelectionUnderline(bool on);
    void setSelectionColor(Rgb color);

    // Asks the window to give the box the keyboard focus.
    std::function<void()> onFocusRequest;
    void setFocus() {
        if (onFocusRequest) onFocusRequest();
    }

private:
    void mergeIntoSelection(const QTextCharFormat& format);

    QTextDocument document_;
    QTextCursor cursor_;
    Rgb background_{255, 255, 255};
    bool readOnly_ = false;
};

} // namespace platform
