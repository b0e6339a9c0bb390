// The desktop's message boxes and pickers, for the program's logic.
#pragma once

#include "platform/dialogs.h"

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

class QDialog;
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
    platform::RetryAnswer askRetryOrDiscard(const std::string& text,
                                            const std::string& title) override;

    // The program is ending: every open dialog is closed with its safe answer (OK, No, Cancel,
    // no answer to the retry question), and from now on every dialog asked for answers so at
    // once, without being shown. A dialog's own event loop ends as soon as it is closed.
    void dismissAll();
    // True while a dialog is open (its event loop runs inside whatever raised it).
    bool anyOpen() const { return !open_.empty(); }
    // Called as each dialog is about to be shown (for tests).
    std::function<void(QDialog&)> onOpen;

private:
    // Runs `dialog` modally; `safeAnswer` is its result when the program ends meanwhile.
    int runModal(QDialog& dialog, int safeAnswer);
    // The colour picker; an invalid colour when it is cancelled.
    QColor pickColor(QColor initial, QWidget* parent, const QString& title);

    struct OpenDialog {
        QDialog* dialog;
        int safeAnswer;
    };
    QWidget* parent_ = nullptr;
    std::vector<OpenDialog> open_;
    bool dismissed_ = false;
};

} // namespace window
