#include "window/app.h"

#include "platform/random.h"
#include "store/paths.h"
#include "window/driver.h"
#include "window/fonts.h"
#include "window/main_window.h"
#include "window/qt_dialogs.h"
#include "window/window_icon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace window {
namespace {

// SIGTERM, SIGINT and SIGHUP (a desktop logout) close the window the ordinary way, so the
// shut-down saves both files. The handler only writes a byte to a pipe; the event loop does
// the rest.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void watchSignals(MainWindow& window) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        window.close();
    });
}

} // namespace

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    // The first frame does without the icon: on X11 a window with an icon sends every size to
    // the display before it is mapped. It comes right after the first frame is on screen.
    afterFirstPaint([] { QApplication::setWindowIcon(programIcon()); });
    installFontSubstitutions();
    // The program speaks Korean whatever the desktop's language: so do the toolkit's dialogs.
    QTranslator qtKorean;
    if (qtKorean.load(QStringLiteral("qtbase_ko"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtKorean);

    platform::TimeStirredRandom random;
    QtDialogs dialogs;
    Driver driver(store::AppPaths(store::executableFolder()), random, dialogs);
    MainWindow window(driver);
    // A signal that comes during start-up waits in the pipe and closes the window once it runs.
    watchSignals(window);
    // Start-up runs before the window is shown: a congratulation box it raises stands alone.
    driver.Load();
    dialogs.setParent(&window);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&driver] { driver.Unload(); });
    window.showCentred();
    return app.exec();
}

} // namespace window
