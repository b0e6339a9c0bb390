#include "fault_support.h"

#include "fault_shim.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fault_support {

std::vector<std::string> Report::failures() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("FAILED: ", 0) == 0) out.push_back(l);
    return out;
}

std::string Report::value(const std::string& key) const {
    for (const auto& l : lines)
        if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    return {};
}

std::string ChildOutcome::describe() const {
    std::string s = exited ? "exited " + std::to_string(exitCode)
                           : "killed by signal " + std::to_string(signal) + " (" +
                                 std::string(strsignal(signal)) + ")";
    for (const auto& l : report.lines)
        s += "\n  " + l;
    return s;
}

namespace {

long peakKb() {
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Size and a 64-bit FNV-1a hash of a file's bytes, read in blocks (files can be huge).
std::string fingerprint(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "unreadable";
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t size = 0;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ buf[std::size_t(i)]) * 1099511628211ull;
        size += std::uint64_t(n);
    }
    ::close(fd);
    return "file of " + std::to_string(size) + " bytes, hash " + std::to_string(hash);
}

} // namespace

ChildOutcome runInChild(const std::function<void(Report&)>& work, unsigned watchdogSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(watchdogSeconds);
        Report report;
        const long before = peakKb();
        try {
            work(report);
        } catch (const std::exception& e) {
            report.add(std::string("FAILED: exception: ") + e.what());
        }
        tarvik_fault_disarm(); // the report itself must get through
        report.add("peak_growth_kb=" + std::to_string(peakKb() - before));
        std::string text;
        for (const auto& l : report.lines)
            text += l + '\n';
        platform::writeAll(fds[1], text);
        ::_exit(0); // no destructors, no atexit handlers of the parent's
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildOutcome out;
    out.exited = WIFEXITED(status);
    out.exitCode = out.exited ? WEXITSTATUS(status) : -1;
    out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        out.report.lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    const std::string growth = out.report.value("peak_growth_kb");
    out.peakMemoryGrowthKb = growth.empty() ? -1 : std::stol(growth);
    return out;
}

Snapshot snapshot(const std::filesystem::path& root, const std::vector<std::string>& skip) {
    namespace fs = std::filesystem;
    Snapshot snap;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root).string();
        bool skipped = false;
        for (const auto& s : skip)
            if (rel == s || rel.rfind(s + "/", 0) == 0) skipped = true;
        if (skipped) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Only a regular file is opened: a FIFO would block the snapshot itself.
        const fs::file_status st = it->symlink_status(ec);
        if (fs::is_symlink(st)) {
            snap[rel] = "link " + fs::read_symlink(it->path(), ec).string();
        } else if (fs::is_directory(st)) {
            snap[rel] = "folder";
        } else if (fs::is_regular_file(st)) {
            snap[rel] = fingerprint(it->path());
        } else {
            snap[rel] = fs::is_fifo(st) ? "fifo" : fs::is_socket(st) ? "socket" : "special file";
        }
    }
    return snap;
}

std::vector<std::string> listFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) return {"<missing>"};
    std::sort(names.begin(), names.end());
    return names;
}

std::string mountPrivateTmpfs(const std::filesystem::path& folder, const std::string& options) {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Nothing mounted from here on reaches the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making mounts private: ") + std::strerror(errno);
    if (::mount("tarvik-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return std::string("mount tmpfs: ") + std::strerror(errno);
    return {};
}

std::string remountTmpfs(const std::filesystem::path& folder, const std::string& options,
                         bool readOnly) {
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("tarvik-test", folder.c_str(), "tmpfs", flags, options.c_str()) != 0)
        return std::string("remount: ") + std::strerror(errno);
    return {};
}

} // namespace fault_support
