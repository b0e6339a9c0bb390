// The program's window icon, and work that waits until the window's first frame is on screen.
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace window {

// An icon drawn at a few sizes, one image file each, where a file is read and decoded only
// when something asks for the icon at a size that file serves (the smallest one at least as
// large, else the largest). Until then making, copying and setting the icon reads nothing.
class LazyIconEngine : public QIconEngine {
public:
    // `pattern` names the file of each size with %1 for the size in pixels.
    LazyIconEngine(QList<int> sizes, QString pattern);

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override { return sizes_.isEmpty(); }

    // The sizes whose files have been decoded so far, in the order they were.
    const QList<int>& decoded() const { return decoded_; }

private:
    // The icon of the files decoded so far, with the file serving `size` added when missing.
    const QIcon& loadedFor(const QSize& size);

    QList<int> sizes_; // ascending
    QString pattern_;
    QList<int> decoded_;
    QIcon loaded_;
};

// The program's icon at the sizes in icons/sizes, from the program's resources.
QIcon programIcon();

// Runs `work` once, right after the program's first frame (of whichever window comes first)
// has been painted and handed to the display, so that what that frame does not need does not
// delay it. It runs from the event loop once the paint that made the frame has returned. Call
// after the application object exists.
void afterFirstPaint(std::function<void()> work);

} // namespace window
