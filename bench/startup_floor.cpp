// The floor of start-up: the least a Qt Widgets program does to put the large character on
// screen. One label with 家 in the large character's font (궁서체 through the program's font
// substitutions, 107 px), shown, quitting right after its first paint has reached the screen.
#include "first_paint.h"
#include "window/fonts.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    window::installFontSubstitutions();
    QLabel label(QStringLiteral("家"));
    // The large character's font exactly: 80.25 points at 96 dots per inch is 107 px.
    label.setFont(window::windowsFont(QStringLiteral("궁서체"), 80.25));
    bench::QuitAfterFirstPaint quit(&label);
    label.show();
    return app.exec();
}
