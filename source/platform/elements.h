// The window's elements as plain objects that own their state.
//
// These behave like the controls of a classic desktop forms toolkit: setting a check box to a
// new state in code raises its click handling at once, before the setter returns; setting a
// label's text to a new value raises its change handling at once; setting the value an element
// already has raises nothing. The program's logic relies on this nesting, so it lives here and
// not in the widget toolkit.
//
// `onClick` / `onChange` are the program's handlers. `onRedraw` is for the window binding: it
// is called after any visible property changed, so the widget can copy the new state.
#pragma once

#include "platform/color.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

class Element {
public:
    std::function<void()> onRedraw;

    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    void setEnabled(bool e) { assign(enabled_, e); }
    void setVisible(bool v) { assign(visible_, v); }

protected:
    template <typename T> void assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        redraw();
    }
    void redraw() {
        if (onRedraw) onRedraw();
    }

private:
    bool enabled_ = true;
    bool visible_ = true;
};

class Label : public Element {
public:
    std::function<void()> onChange;

    const std::string& text() const { return text_; }
    // A different text is stored, drawn, and then raises onChange; the same text does nothing.
    void setText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        redraw();
        if (onChange) onChange();
    }

private:
    std::string text_;
};

class Button : public Element {
public:
    std::function<void()> onClick;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { assign(caption_, c); }
    Rgb background() const { return background_; }
    void setBackground(Rgb c) { assign(background_, c); }
    // What a press by the learner does: the handler runs only on an enabled, visible button.
    void press() {
        if (enabled() && visible() && onClick) onClick();
    }

private:
    std::string caption_;
    Rgb background_ = system_color::buttonFace;
};

class CheckBox : public Element {
public:
    std::function<void()> onClick;

    int value() const { return value_; }
    // States are 0 (unchecked), 1 (checked) and 2 (greyed). A different state is stored, drawn,
    // and then raises onClick, exactly as a click does; the same state does nothing. A state
    // outside 0 to 2 is refused.
    void setValue(int v) {
        if (v < 0 || v > 2 || v == value_) return;
        value_ = v;
        redraw();
        if (onClick) onClick();
    }
    // What a click by the learner does on an enabled box: toggles between checked and
    // unchecked (a greyed box becomes checked).
    void click() {
        if (enabled() && visible()) setValue(value_ == 1 ? 0 : 1);
    }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { assign(caption_, c); }
    // What the box stands for at more length than its caption: the window shows it as the
    // box's tooltip and gives it to screen readers as its description.
    const std::string& description() const { return description_; }
    void setDescription(std::string d) { assign(description_, d); }

private:
    int value_ = 0;
    std::string caption_;
    std::string description_;
};

class TextBox : public Element {
public:
    // What Enter in the box does (a search box runs its search).
    std::function<void()> onEnter;

    const std::string& text() const { return text_; }
    // The binding calls this as the learner types; the text is cut to maxLength characters.
    void setText(std::string text);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    // The learner pressed Enter in the box: the handler runs only on an enabled, visible box.
    void enter() {
        if (enabled() && visible() && onEnter) onEnter();
    }

private:
    std::string text_;
    int maxLength_ = 0; // 0: no limit
};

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

// The rich-text box, as the program's logic sees it: its content is a formatted document that
// the platform keeps (QtRichTextBox holds it in a Qt text document), and the logic asks of it
// only what is below.
class RichTextBox : public Element {
public:
    virtual ~RichTextBox() = default;

    // Replaces the whole content by plain text (an empty text empties the box). Lines may end
    // in CR LF; each ends one paragraph.
    virtual void setPlainText(const std::string& text) = 0;
    void clear() { setPlainText({}); }
    virtual std::string plainText() const = 0;
    // Sets the font size of the whole content and of text typed later.
    virtual void setWholeFontSize(double points) = 0;

    // The formats of the selection; with no selection, those of the insertion point.
    virtual SelectionFormat selectionFormat() const = 0;
    // Formats the selection (with no selection, the text typed next).
    virtual void setSelectionFont(const std::string& family) = 0;
    virtual void setSelectionSize(double points) = 0;
    virtual void setSelectionBold(bool on) = 0;
    virtual void setSelectionItalic(bool on) = 0;
    virtual void setSelectionStrikethrough(bool on) = 0;
    virtual void setSelectionUnderline(bool on) = 0;
    virtual void setSelectionColor(Rgb color) = 0;

    Rgb background() const { return background_; }
    void setBackground(Rgb c) { assign(background_, c); }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { assign(readOnly_, r); }

    // Asks the window to give the box the keyboard focus.
    std::function<void()> onFocusRequest;
    void setFocus() {
        if (onFocusRequest) onFocusRequest();
    }

private:
    Rgb background_{255, 255, 255};
    bool readOnly_ = false;
};

} // namespace platform
