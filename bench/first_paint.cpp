#include "first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace bench {
namespace {

bool drewCharacter = false;

// Runs once the handling that painted the watched widget has returned: the window's backing
// store has been flushed to the platform by then. On X11 one round trip to the server makes sure
// the server has taken the image, so the character is on screen when the process ends.
void finish() {
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11) {
        xcb_connection_t* c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // For looking at what a run showed: the screen as the display server holds it.
    if (const QByteArray shot = qgetenv("TARVIK_BENCH_SCREENSHOT"); !shot.isEmpty()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromLocal8Bit(shot));
    }
    if (!drewCharacter) std::fprintf(stderr, "the large character was painted empty\n");
    std::fflush(nullptr);
    std::_Exit(drewCharacter ? 0 : 1);
}

// The first frame is painted while a window handles an event from the platform (the expose
// that shows it, or an update request): the widgets paint into the backing store and the
// store is flushed to the display before the handling returns. The watch hands each such
// event to its window itself, and when the watched widget painted during it, ends the process
// the moment the handling returns: nothing the program queues after its first frame is timed.
class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            object->objectName() == QString::fromUtf8(kWatchedWidget) && !seen_) {
            seen_ = true;
            if (auto* label = qobject_cast<QLabel*>(object))
                drewCharacter = !label->text().isEmpty();
            // Painted outside a window's event (not seen so far): end from the event loop.
            if (!delivering_) QTimer::singleShot(0, qApp, &finish);
            return false;
        }
        if (!delivering_ && object->isWindowType() &&
            (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)) {
            delivering_ = true;
            static_cast<QObject*>(object)->event(event);
            delivering_ = false;
            if (seen_) finish();
            return true;
        }
        return false;
    }

private:
    bool seen_ = false;
    bool delivering_ = false;
};

void installWatch() {
    qApp->installEventFilter(new FirstPaintWatch(qApp));
}

} // namespace
} // namespace bench

static void installFirstPaintWatch() {
    bench::installWatch();
}
Q_COREAPP_STARTUP_FUNCTION(installFirstPaintWatch)
