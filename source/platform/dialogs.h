// Message boxes and pickers: what the program asks of the desktop, behind an interface so the
// logic runs and is tested without a window.
#pragma once

#include "platform/color.h"

#include <optional>
#include <string>

namespace platform {

// The font picker's seven values.
struct FontChoice {
    std::string name;
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    Rgb color{0, 0, 0};
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // A modal box with an OK button only, titled with the program's name.
    virtual void showMessage(const std::string& text) = 0;
    // A modal question with a question icon and Yes / No, Yes the default. True for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
    // A colour picker opened on `initial`; nullopt when the learner cancels.
    virtual std::optional<Rgb> chooseColor(const std::string& title, Rgb initial) = 0;
    // A font picker pre-set to `initial`, with the effects (strikethrough, underline, colour);
    // nullopt when the learner cancels.
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    // Something failed that the learner must know of (a file that could not be saved).
    virtual void showError(const std::string& title, const std::string& text) = 0;
};

} // namespace platform
