// The real program, started in a program folder of its own, ends the ordinary way on SIGTERM,
// SIGINT and SIGHUP: the shut-down runs and both files are written.
#include "support/fixtures.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

// True once the process catches `sig` (its handler is installed).
bool catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (sig - 1)) & 1;
        }
    }
    return false;
}

class SignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalTest, SignalRunsTheShutDownAndSavesBothFiles) {
    const int sig = GetParam();
    TempFolder tmp;
    const auto exe = tmp / "tarvik";
    std::filesystem::copy_file(TARVIK_EXECUTABLE, exe);
    writeBytes(tmp / "Data" / "한자DB.txt", characterFile({{"8급", "一"}, {"8급", "二"}}));
    writeBytes(tmp / "config.txt", cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catches(pid, sig) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(catches(pid, sig)) << "the program never started watching signal " << sig;
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readBytes(tmp / "config.txt"), cp949("급수= 0 0 0 0 0 0 0 0 0 0 1 "));
    const std::string progress = readBytes(tmp / "Data" / "경험치.txt");
    EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 3499);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
