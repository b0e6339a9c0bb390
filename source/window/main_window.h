// The window 메인: a widget for each element of the form, kept in step with it.
#pragma once

#include "window/driver.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace window {

// Places and sizes are given in twips, 15 to a device-independent pixel.
constexpr int tw(int twips) {
    return (twips + 7) / 15;
}
inline constexpr int kClientWidth = 10770;
inline constexpr int kClientHeight = 6945;

class MainWindow : public QWidget {
public:
    explicit MainWindow(Driver& driver);

    // Centres the window on the screen it opens on and shows it.
    void showCentred();

    // The widgets, for tests.
    QCheckBox* gradeBox(int g) const { return gradeBoxes_.at(static_cast<std::size_t>(g - 1)); }
    QWidget* widgetNamed(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void bindElements();
    void setTabOrder();

    Driver& driver_;
    QFrame* frame1_ = nullptr;
    QFrame* frame2_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QFrame* frame4_ = nullptr;
    std::array<QCheckBox*, 11> gradeBoxes_{};
};

} // namespace window
