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

// The learner's answer to the question whether to try a failed save once more.
enum class RetryAnswer {
    Retry,    // 저장 다시 시도
    Discard,  // 버리기
    NoAnswer, // the question was closed unanswered, because the program is ending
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
    // A question with a warning icon and two buttons, 저장 다시 시도 (the default) and 버리기.
    virtual RetryAnswer askRetryOrDiscard(const std::string& text, const std::string& title) = 0;
};

} // namespace platform

namespace platform {

// Flags of the font picker: screen fonts (1) with the effects group (256). The notes editor
// sets them before every use, and they stay set on the dialog object. The picker here always
// has those options (it lists the fonts of the font database, which are the screen fonts, and
// always offers strikethrough, underline and colour), so no other value is ever asked for and
// nothing reads them.
inline constexpr int kFontScreenWithEffects = 257;

// One dialog object that offers a colour picker and a font picker and keeps its values between
// uses: the colour is shared by both pickers, so the colour picker opens on whatever colour
// the font picker last held, and the other way round.
class CommonDialog {
public:
    explicit CommonDialog(DialogHost& host) : host_(host) {}

    // The font picker's values; font.color is also the colour picker's colour.
    FontChoice font;
    int flags = 0;
    std::string dialogTitle;

    // Shows the colour picker opened on the colour; a cancelled picker leaves it as it was.
    void showColor() {
        if (auto c = host_.chooseColor(dialogTitle, font.color)) font.color = *c;
    }
    // Shows the font picker pre-set to the values; false when the learner cancels.
    bool showFont() {
        auto chosen = host_.chooseFont(font);
        if (!chosen) return false;
        font = *chosen;
        return true;
    }

private:
    DialogHost& host_;
};

} // namespace platform
