// A notes box for tests of the Qt-free drill: it keeps the plain text it was given, the
// whole-box font size and the formats set on the selection, and draws nothing.
#pragma once

#include "platform/elements.h"

#include <optional>
#include <string>

namespace testing_support {

class PlainTextBox final : public platform::RichTextBox {
public:
    void setPlainText(const std::string& text) override {
        text_ = text;
        redraw();
    }
    std::string plainText() const override { return text_; }
    void setWholeFontSize(double points) override {
        wholeFontSize_ = points;
        redraw();
    }
    // The size the last setWholeFontSize gave; empty before any.
    std::optional<double> wholeFontSize() const { return wholeFontSize_; }

    platform::SelectionFormat selectionFormat() const override { return selection_; }
    void setSelectionFont(const std::string& family) override { selection_.font = family; }
    void setSelectionSize(double points) override { selection_.size = points; }
    void setSelectionBold(bool on) override { selection_.bold = on; }
    void setSelectionItalic(bool on) override { selection_.italic = on; }
    void setSelectionStrikethrough(bool on) override { selection_.strikethrough = on; }
    void setSelectionUnderline(bool on) override { selection_.underline = on; }
    void setSelectionColor(platform::Rgb color) override { selection_.color = color; }

private:
    std::string text_;
    std::optional<double> wholeFontSize_;
    platform::SelectionFormat selection_;
};

} // namespace testing_support
