// Notes pages: reading and writing a 1 MB page, and the floor for reading it, Qt's own HTML
// importer on the same content; saving a page into a Data folder of few and of many pages.
#include "notes/rtf_reader.h"
#include "notes/rtf_writer.h"
#include "platform/files.h"
#include "sample_data.h"

#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace bench {
namespace {

constexpr std::size_t kPageBytes = 1 << 20;

const std::string& page() {
    static const std::string bytes = notesPageRtf(kPageBytes);
    return bytes;
}

void BM_NotesPageRead(benchmark::State& state) {
    QTextDocument doc;
    for (auto _ : state) {
        if (!notes::readRtf(page(), doc)) state.SkipWithError("the page is not RTF");
        benchmark::ClobberMemory();
    }
    state.counters["characters"] = doc.characterCount();
    state.counters["blocks"] = doc.blockCount();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page().size()));
}
BENCHMARK(BM_NotesPageRead)->Unit(benchmark::kMillisecond);

// The floor: the document our reader built, as Qt's HTML, read back by Qt's HTML importer.
void BM_NotesPageRead_Floor(benchmark::State& state) {
    QTextDocument source;
    notes::readRtf(page(), source);
    const QString html = source.toHtml();
    QTextDocument doc;
    for (auto _ : state) {
        doc.setHtml(html);
        benchmark::ClobberMemory();
    }
    state.counters["characters"] = doc.characterCount();
    state.counters["blocks"] = doc.blockCount();
    state.counters["html_bytes"] = static_cast<double>(html.toUtf8().size());
}
BENCHMARK(BM_NotesPageRead_Floor)->Unit(benchmark::kMillisecond);

void BM_NotesPageWrite(benchmark::State& state) {
    QTextDocument doc;
    notes::readRtf(page(), doc);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string rtf = notes::writeRtf(doc);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NotesPageWrite)->Unit(benchmark::kMillisecond);

// Saving a small page (atomically, flushed to disk) into a Data folder that holds `range(0)`
// other pages: a save costs the same whatever else the folder holds.
void BM_NotesPageSave(benchmark::State& state) {
    ScratchFolder folder;
    const std::filesystem::path data = folder.path() / "Data";
    std::filesystem::create_directories(data);
    for (int i = 0; i < state.range(0); ++i)
        writeBytes(data / ("page-" + std::to_string(i)), "{\\rtf1 notes}");
    const std::string bytes = "{\\rtf1 the page being saved}";
    for (auto _ : state) {
        const platform::WriteResult r = platform::writeFileAtomically(data / "家", bytes);
        if (!r) state.SkipWithError(r.error.c_str());
    }
}
BENCHMARK(BM_NotesPageSave)->Arg(0)->Arg(3488)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench
