#include "window/window_icon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

// The icons live in the window library's resources, which the linker would otherwise drop.
// (The resource's init function is global: call it from outside any namespace.)
static void initIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace window {

LazyIconEngine::LazyIconEngine(QList<int> sizes, QString pattern)
    : sizes_(std::move(sizes)), pattern_(std::move(pattern)) {
    std::sort(sizes_.begin(), sizes_.end());
}

const QIcon& LazyIconEngine::loadedFor(const QSize& size) {
    const int want = std::max(size.width(), size.height());
    const auto it = std::lower_bound(sizes_.cbegin(), sizes_.cend(), want);
    const int source = it != sizes_.cend() ? *it : sizes_.back();
    if (!decoded_.contains(source)) {
        loaded_.addFile(pattern_.arg(source), QSize(source, source));
        decoded_.append(source);
    }
    return loaded_;
}

QSize LazyIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    if (sizes_.isEmpty()) return {};
    // Never larger than asked for, never larger than the largest file.
    const int side = std::min({size.width(), size.height(), sizes_.back()});
    (void)mode;
    (void)state;
    return {side, side};
}

QPixmap LazyIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    if (sizes_.isEmpty() || size.isEmpty()) return {};
    return loadedFor(size).pixmap(size, 1.0, mode, state);
}

void LazyIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(rect.size() * scale, mode, state);
    if (!pm.isNull()) painter->drawPixmap(rect, pm);
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> list;
    for (int s : sizes_)
        list.append(QSize(s, s));
    return list;
}

QString LazyIconEngine::key() const {
    return QStringLiteral("LazyIconEngine");
}

QIconEngine* LazyIconEngine::clone() const {
    return new LazyIconEngine(*this);
}

QIcon programIcon() {
    initIconResources();
    return QIcon(new LazyIconEngine({TARVIK_ICON_SIZES}, QStringLiteral(":/icons/tarvik-%1.png")));
}

namespace {

// Waits for the first paint event of any widget and then queues the work: a timer of no delay
// fires from the event loop, after the paint pass (which ends by flushing the frame to the
// display) has returned.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> work) : QObject(qApp), work_(std::move(work)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [work = std::move(work_)] { work(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void afterFirstPaint(std::function<void()> work) {
    qApp->installEventFilter(new FirstPaintWatch(std::move(work)));
}

} // namespace window
