// Ends a start-up measurement: once the watched widget has painted and that paint has gone to
// the screen, the application quits.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace bench {

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QObject* watched) : watched_(watched) {
        watched_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The widget paints after this returns and the window's backing store is flushed
            // to the screen in the same pass; the zero timer runs after that pass. exit()
            // leaves the event loop without closing the windows (quit() would close them, and
            // the program's window saves both files when it closes).
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QObject* watched_;
    bool seen_ = false;
};

} // namespace bench
