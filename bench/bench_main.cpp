// Benchmark entry point: the application object first (text documents and widgets need one),
// on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, then Google Benchmark.
#include "bench_end.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& release : bench::atBenchmarksEnd())
        release();
    benchmark::Shutdown();
    return 0;
}
