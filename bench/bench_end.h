// What benchmarks keep for all their runs and must let go of while the application object
// still exists (widgets, windows): bench_main.cpp runs these after the benchmarks.
#pragma once

#include <functional>
#include <vector>

namespace bench {

inline std::vector<std::function<void()>>& atBenchmarksEnd() {
    static std::vector<std::function<void()>> calls;
    return calls;
}

} // namespace bench
