// The window 메인: a widget for each element of the form, kept in step with it.
#pragma once

#include "store/names.h"
#include "window/driver.h"
#include "window/layout.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;

namespace window {

class MainWindow : public QWidget {
public:
    explicit MainWindow(Driver& driver);

    // Centres the window on the screen it opens on and shows it.
    void showCentred();

    // For tests: the widget of grade box g (1 to 11), and any widget by its element's name.
    QCheckBox* gradeBox(int g) const { return gradeBoxes_.at(static_cast<std::size_t>(g - 1)); }
    QWidget* widgetNamed(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();

    Driver& driver_;
    QFrame* frame4_ = nullptr;
    std::array<QCheckBox*, store::kGradeBoxCount> gradeBoxes_{};
};

} // namespace window
