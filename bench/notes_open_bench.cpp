// Opening a notes page in the notes box: from the page's bytes to the box shown and laid out as
// far as its first paint needs, against the floor of the same text shown by
// QTextEdit::setPlainText in the same box. Four pages: a 64 KiB single paragraph, 1 MiB in
// 10,000 paragraphs, 10 MiB in 100,000, and a page holding a 500 KiB picture.
#include "notes/pages.h"
#include "sample_data.h"
#include "window/fonts.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace bench {
namespace {

enum class Page { SingleParagraph64K, Paragraphs1M, Paragraphs10M, Picture500K };

// A PNG of noise (which does not compress): 360 by 470 pixels, about 500 KiB.
std::string noisePng() {
    QImage image(360, 470, QImage::Format_RGB888);
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = static_cast<uchar>(random.bounded(256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

const std::string& pageBytes(Page page) {
    static std::map<Page, std::string> pages;
    auto it = pages.find(page);
    if (it != pages.end()) return it->second;
    std::string bytes;
    switch (page) {
    case Page::SingleParagraph64K:
        bytes = notesPageRtf(64u << 10, 0);
        break;
    case Page::Paragraphs1M:
        bytes = notesPageRtfOfParagraphs(1u << 20, 10'000);
        break;
    case Page::Paragraphs10M:
        bytes = notesPageRtfOfParagraphs(10u << 20, 100'000);
        break;
    case Page::Picture500K:
        bytes = picturePageRtf(noisePng(), 360, 470);
        break;
    }
    return pages.emplace(page, std::move(bytes)).first->second;
}

// The notes box as the window makes it: 387 by 376 pixels, framed, its text in 돋움 9 points.
class Box {
public:
    Box() {
        window::installFontSubstitutions();
        edit_.setFrameShape(QFrame::Box);
        edit_.resize(387, 376);
        clear();
        edit_.show();
        QElapsedTimer waited;
        waited.start();
        while (!(edit_.windowHandle() && edit_.windowHandle()->isExposed()) &&
               waited.elapsed() < 5000)
            QCoreApplication::processEvents();
    }

    // Empties the box, and lets the toolkit finish what it had pending.
    void clear() {
        auto empty = std::make_unique<QTextDocument>();
        empty->setDefaultFont(notes::pageFont());
        edit_.setDocument(empty.get());
        shown_ = std::move(empty);
        QCoreApplication::processEvents();
    }

    // The page as the program opens it: read into a document of its own, which no layout
    // follows yet, then handed to the box at once.
    void open(const std::string& bytes) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(notes::pageFont());
        notes::readPage(bytes, *doc);
        edit_.setDocument(doc.get());
        shown_ = std::move(doc);
    }

    void setPlainText(const QString& text) { edit_.setPlainText(text); }
    void paint() { edit_.viewport()->repaint(); }
    const QTextDocument& document() const { return *edit_.document(); }

private:
    QTextEdit edit_;
    std::unique_ptr<QTextDocument> shown_;
};

Box& box() {
    static Box b;
    return b;
}

template <typename Show> void measure(benchmark::State& state, Show show) {
    for (auto _ : state) {
        box().clear();
        QElapsedTimer timer;
        timer.start();
        show();
        box().paint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["characters"] = box().document().characterCount();
    state.counters["blocks"] = box().document().blockCount();
}

void BM_NotesOpen(benchmark::State& state, Page page) {
    const std::string& bytes = pageBytes(page);
    measure(state, [&] { box().open(bytes); });
    state.counters["page_bytes"] = double(bytes.size());
}

// The floor: the page's text (pictures left out) by QTextEdit::setPlainText.
void BM_NotesOpen_Floor(benchmark::State& state, Page page) {
    QTextDocument doc;
    notes::readPage(pageBytes(page), doc);
    const QString text = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    measure(state, [&] { box().setPlainText(text); });
}

#define NOTES_OPEN(name, page)                                                                     \
    BENCHMARK_CAPTURE(BM_NotesOpen, name, page)->UseManualTime()->Unit(benchmark::kMillisecond);   \
    BENCHMARK_CAPTURE(BM_NotesOpen_Floor, name, page)                                              \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)

NOTES_OPEN(SingleParagraph64K, Page::SingleParagraph64K);
NOTES_OPEN(Paragraphs1M, Page::Paragraphs1M);
NOTES_OPEN(Paragraphs10M, Page::Paragraphs10M);
NOTES_OPEN(Picture500K, Page::Picture500K);

} // namespace
} // namespace bench
