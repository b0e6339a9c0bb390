// The data files: the character file, the progress file, and the shut-down save of the
// progress file and the grade selection, each beside the floor its toolkit and disk set.
#include "fixtures.h"
#include "platform/cp949.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {
namespace {

// A folder holding the character file and a progress file, made once.
const ScratchFolder& dataFolder() {
    static ScratchFolder folder;
    static const bool ready = [] {
        prepareProgramFolder(folder.path());
        return true;
    }();
    (void)ready;
    return folder;
}

std::filesystem::path characterFile() {
    return dataFolder().path() / "Data" / "한자DB.txt";
}
std::filesystem::path progressFile() {
    return dataFolder().path() / "Data" / "경험치.txt";
}

// Start-up loads into a fresh table; making and freeing the table is not the load's work.
template <typename Load> void loadIntoFreshTables(benchmark::State& state, Load&& load) {
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<store::전역변수>();
        state.ResumeTiming();
        rows = load(*data);
        benchmark::DoNotOptimize(rows);
        benchmark::ClobberMemory();
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_CharacterFileLoad(benchmark::State& state) {
    bool shipped = false;
    characterFileBytes(&shipped);
    state.SetLabel(shipped ? "shipped file" : "generated file");
    const auto path = characterFile();
    loadIntoFreshTables(state,
                        [&](store::전역변수& d) { return store::loadCharacterFile(d, path).rows; });
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_CharacterFileLoad)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes read whole and converted from code page 949 in one call.
void BM_CharacterFileLoad_Floor(benchmark::State& state) {
    const auto path = characterFile();
    for (auto _ : state) {
        auto bytes = platform::readFile(path);
        std::string text = platform::decodeCp949(*bytes);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_CharacterFileLoad_Floor)->Unit(benchmark::kMicrosecond);

void BM_ProgressLoad(benchmark::State& state) {
    const auto path = progressFile();
    loadIntoFreshTables(state,
                        [&](store::전역변수& d) { return store::loadProgress(d, path).rows; });
}
BENCHMARK(BM_ProgressLoad)->Unit(benchmark::kMicrosecond);

void BM_ProgressSave(benchmark::State& state) {
    LoadedProgram program;
    const auto path = program.folder.path() / "Data" / "경험치.txt";
    for (auto _ : state) {
        auto result = store::saveProgress(*program.data, path);
        if (!result) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_ProgressSave)->Unit(benchmark::kMicrosecond);

// Shut-down: the grade selection and the progress file, each replaced atomically.
void BM_ShutdownSave(benchmark::State& state) {
    LoadedProgram program;
    const auto config = program.folder.path() / "config.txt";
    const auto progress = program.folder.path() / "Data" / "경험치.txt";
    for (auto _ : state) {
        auto grades = store::saveGradeSelection(program.form.gradeBoxes(), config);
        auto marks = store::saveProgress(*program.data, progress);
        if (!grades) state.SkipWithError(grades.error.c_str());
        if (!marks) state.SkipWithError(marks.error.c_str());
    }
}
BENCHMARK(BM_ShutdownSave)->Unit(benchmark::kMicrosecond);

// Overwrites a file in place: open, one write, fsync, close.
void writeInPlace(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot write " + path.string());
    }
    ::close(fd);
}

// The floor: the same bytes to the same files, each with one write and one fsync.
void BM_ShutdownSave_Floor(benchmark::State& state) {
    LoadedProgram program;
    const auto config = program.folder.path() / "config.txt";
    const auto progress = program.folder.path() / "Data" / "경험치.txt";
    const std::string gradeBytes = store::renderGradeSelection(program.form.gradeBoxes());
    const std::string progressBytes = store::renderProgress(*program.data);
    for (auto _ : state) {
        writeInPlace(config, gradeBytes);
        writeInPlace(progress, progressBytes);
    }
}
BENCHMARK(BM_ShutdownSave_Floor)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench
