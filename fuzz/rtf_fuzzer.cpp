// The notes pages' RTF reader on arbitrary bytes, then the writer on what it read, then the
// reader again: a page the program saved must come back exactly as it was shown, text,
// character and paragraph formats, lists, hidden text and pictures (whose names the document
// makes from their kind, header and bytes), or every save would wear the learner's notes down
// a little more.
#include "fuzz_support.h"
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using fuzz_support::require;

namespace {

// The writer's result as bytes, whichever of the two byte types it gives.
[[maybe_unused]] std::string bytesOf(const std::string& s) {
    return s;
}
[[maybe_unused]] std::string bytesOf(const QByteArray& b) {
    return b.toStdString();
}

// A document as runs of equal character format, block by block. Runs are merged across
// fragment boundaries, since a writer may split or join fragments without changing anything.
struct Run {
    QString text;
    QTextCharFormat format;
};
struct Block {
    QTextBlockFormat format;
    QTextListFormat list; // of the list the block is an item of
    std::vector<Run> runs;
};

std::vector<Block> shape(const QTextDocument& doc) {
    std::vector<Block> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Block block{b.blockFormat(), b.textList() ? b.textList()->format() : QTextListFormat(), {}};
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            if (!block.runs.empty() && block.runs.back().format == f.charFormat())
                block.runs.back().text += f.text();
            else
                block.runs.push_back({f.text(), f.charFormat()});
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// A property value as text, with characters below U+0020 and past U+007E as \x{...}.
QString show(const QVariant& v) {
    const QString s = v.canConvert<QStringList>() ? v.toStringList().join(u'|')
                      : v.toString().isEmpty()    ? QString::fromLatin1(v.typeName())
                                                  : v.toString();
    QString out;
    for (const char32_t c : s.toUcs4())
        out += c >= 0x20 && c < 0x7F ? QString(QChar(c))
                                     : QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
    return out;
}

// Tells on standard error where two readings part: the text, or which format properties.
void describeDifference(const std::vector<Block>& a, const std::vector<Block>& b) {
    std::fprintf(stderr, "blocks: %zu, after a save %zu\n", a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!(a[i].format == b[i].format)) {
            const auto px = a[i].format.properties(), py = b[i].format.properties();
            QList<int> ids = px.keys() + py.keys();
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (int id : ids)
                if (px.value(id) != py.value(id))
                    std::fprintf(stderr, "block %zu: property 0x%x: \"%s\" became \"%s\"\n", i, id,
                                 qPrintable(show(px.value(id))), qPrintable(show(py.value(id))));
        }
        if (!(a[i].list == b[i].list)) std::fprintf(stderr, "block %zu: list format\n", i);
        const auto& x = a[i].runs;
        const auto& y = b[i].runs;
        if (x.size() != y.size())
            std::fprintf(stderr, "block %zu: %zu runs, after a save %zu\n", i, x.size(), y.size());
        for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k) {
            if (x[k].text != y[k].text)
                std::fprintf(stderr, "block %zu run %zu: text \"%s\" became \"%s\"\n", i, k,
                             qPrintable(x[k].text), qPrintable(y[k].text));
            const auto px = x[k].format.properties(), py = y[k].format.properties();
            QList<int> ids = px.keys() + py.keys();
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (int id : ids)
                if (px.value(id) != py.value(id))
                    std::fprintf(stderr, "block %zu run %zu: property 0x%x: \"%s\" became \"%s\"\n",
                                 i, k, id, qPrintable(show(px.value(id))),
                                 qPrintable(show(py.value(id))));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One application for the whole run, headless.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Fill the font caches once, so that what they hold is not taken for a leak of one input.
    QTextDocument warm;
    notes::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a\\b b\\i c\\par}", warm);
    (void)bytesOf(notes::writeRtf(warm));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    QTextDocument first;
    notes::readRtf(input, first);
    const std::string saved = bytesOf(notes::writeRtf(first));
    QTextDocument second;
    notes::readRtf(saved, second);

    require(first.toPlainText() == second.toPlainText(), "the text survives a save");
    const auto a = shape(first), b = shape(second);
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i) {
        same = a[i].format == b[i].format && a[i].list == b[i].list &&
               a[i].runs.size() == b[i].runs.size();
        for (std::size_t k = 0; same && k < a[i].runs.size(); ++k)
            same = a[i].runs[k].text == b[i].runs[k].text &&
                   a[i].runs[k].format == b[i].runs[k].format;
    }
    if (!same) {
        describeDifference(a, b);
        std::fprintf(stderr, "saved as: %s\n", saved.c_str());
    }
    require(same, "the formats survive a save");
    return 0;
}
