#include "window/window_icon.h"

#include "support/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Icon files of a distinct colour per size, so a pixmap tells which file it came from.
class LazyIconTest : public ::testing::Test {
protected:
    TempFolder tmp;
    const QList<int> sizes{16, 32, 64};

    void SetUp() override {
        for (int s : sizes) {
            QImage image(s, s, QImage::Format_ARGB32);
            image.fill(QColor::fromRgba(colourOf(s)));
            ASSERT_TRUE(image.save(file(s)));
        }
    }
    static QRgb colourOf(int size) { return QColor::fromHsv((size * 5) % 360, 255, 255).rgba(); }
    QString file(int size) const {
        return QString::fromStdString((tmp / ("icon-" + std::to_string(size) + ".png")).string());
    }
    QString pattern() const { return QString::fromStdString((tmp / "icon-%1.png").string()); }
    static QRgb centre(const QPixmap& pm) {
        const QImage image = pm.toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }
};

TEST_F(LazyIconTest, NothingIsReadUntilASizeIsAskedFor) {
    auto* engine = new window::LazyIconEngine({64, 16, 32}, pattern());
    QIcon icon(engine);
    QIcon copy = icon;
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(48, 48)), QSize(48, 48));
    EXPECT_EQ(icon.actualSize(QSize(128, 128)), QSize(64, 64));
    EXPECT_TRUE(engine->decoded().isEmpty());

    const QPixmap pm = icon.pixmap(QSize(32, 32), 1.0);
    EXPECT_EQ(pm.size(), QSize(32, 32));
    EXPECT_EQ(centre(pm), colourOf(32));
    EXPECT_EQ(engine->decoded(), QList<int>{32});
    icon.pixmap(QSize(32, 32), 1.0); // a size read once is not read again
    EXPECT_EQ(engine->decoded(), QList<int>{32});
}

// Each size is served by the smallest file at least as large, scaled down, and beyond the
// largest file by the largest one.
TEST_F(LazyIconTest, EachSizeComesFromTheFileThatServesIt) {
    struct Case {
        int asked;
        int file;
        int side;
    } cases[] = {{8, 16, 8}, {16, 16, 16}, {20, 32, 20}, {33, 64, 33}, {64, 64, 64}, {256, 64, 64}};
    for (const Case& c : cases) {
        auto* engine = new window::LazyIconEngine(sizes, pattern());
        QIcon icon(engine);
        const QPixmap pm = icon.pixmap(QSize(c.asked, c.asked), 1.0);
        EXPECT_EQ(pm.size(), QSize(c.side, c.side)) << "asked " << c.asked;
        EXPECT_EQ(centre(pm), colourOf(c.file)) << "asked " << c.asked;
        EXPECT_EQ(engine->decoded(), QList<int>{c.file}) << "asked " << c.asked;
    }
}

TEST_F(LazyIconTest, PaintsAndDisablesLikeAnyIcon) {
    QIcon icon(new window::LazyIconEngine(sizes, pattern()));
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        icon.paint(&p, QRect(4, 4, 32, 32));
    }
    EXPECT_EQ(canvas.pixel(20, 20), colourOf(32));
    EXPECT_EQ(qAlpha(canvas.pixel(1, 1)), 0);
    // A disabled icon is drawn greyed by the style, from the same file.
    const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    EXPECT_NE(disabled.pixel(8, 8), colourOf(16));
}

// The program's icon offers every size of icons/sizes, each from its own file in the
// resources, and decodes none of them before it is asked.
TEST(ProgramIconTest, OffersEveryListedSizeFromItsOwnFile) {
    QFile list(QStringLiteral(TARVIK_ICON_SIZES_FILE));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QList<QSize> listed;
    for (const QByteArray& word : list.readAll().simplified().split(' '))
        listed.append(QSize(word.toInt(), word.toInt()));
    ASSERT_FALSE(listed.isEmpty());

    const QIcon icon = window::programIcon();
    EXPECT_EQ(icon.availableSizes(), listed);
    for (const QSize& size : listed) {
        const QImage file(QStringLiteral(":/icons/tarvik-%1.png").arg(size.width()));
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            file.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size.width();
    }
}

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The work waits for the first frame, runs once after it, and not again on later frames.
TEST(AfterFirstPaintTest, RunsOnceRightAfterTheFirstFrame) {
    PaintCounter widget;
    widget.resize(50, 50);
    int runs = 0;
    int paintsWhenRun = -1;
    window::afterFirstPaint([&] {
        ++runs;
        paintsWhenRun = widget.paints;
    });
    QApplication::processEvents();
    EXPECT_EQ(runs, 0); // nothing painted yet
    widget.show();
    QElapsedTimer clock;
    clock.start();
    while (runs == 0 && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(paintsWhenRun, 1);
    widget.repaint();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_GE(widget.paints, 2);
}

} // namespace
