// The desktop's message boxes and pickers, for the program's logic.
#pragma once

#include "platform/dialogs.h"

class QWidget;

namespace window {

class QtDialogs : public platform::DialogHost {
public:
    // Dialogs open over `parent` once it is set (before that, centred on the screen).
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text, const std::string& title) override;
    std::optional<platform::Rgb> chooseColor(const std::string& title,
                                             platform::Rgb initial) override;
    std::optional<platform::FontChoice> chooseFont(const platform::FontChoice& initial) override;
    void showError(const std::string& title, const std::string& text) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace window
