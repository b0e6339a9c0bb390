// The program's own start-up, as the learner starts it, up to the first character on screen:
// the same steps as window::run, with the files in the program folder named on the command line
// (prepared by prepare_program_folder), quitting right after the large character's first paint
// has reached the screen.
//
// The shut-down save is left out: it is measured by its own benchmark, and leaving it out keeps
// the prepared folder the same for every run.
#include "first_paint.h"
#include "platform/random.h"
#include "store/paths.h"
#include "window/driver.h"
#include "window/fonts.h"
#include "window/main_window.h"
#include "window/qt_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The program's signal watch, as window::run sets it up.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void watchSignals(window::MainWindow& window) {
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvik"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarvik.png")));
    window::installFontSubstitutions();

    platform::TimeStirredRandom random;
    window::QtDialogs dialogs;
    window::Driver driver(store::AppPaths(folder), random, dialogs);
    window::MainWindow window(driver);
    driver.Load();
    dialogs.setParent(&window);
    watchSignals(window);
    bench::QuitAfterFirstPaint quit(window.widgetNamed(QStringLiteral("한글자")));
    window.showCentred();
    const int code = app.exec();
    // The character on screen, so a run that drew nothing shows.
    if (driver.form().한글자.text().empty()) {
        std::fprintf(stderr, "startup_program: no character was drawn\n");
        return 1;
    }
    return code;
}
