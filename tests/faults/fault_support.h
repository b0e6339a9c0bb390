// Helpers for the fault and bad-input tests: running a piece of work in a child process (so a
// crash, a hang, a kill or a private mount stays there), what the child reports back, and a
// snapshot of a folder tree to prove that nothing else was touched.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fault_support {

// What a child process sends back: lines of text, one finding per line.
struct Report {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Records a failure when `holds` is false.
    void check(bool holds, const std::string& what) {
        if (!holds) add("FAILED: " + what);
    }
    std::vector<std::string> failures() const;
    // The value of the first line "key=value", or "" when there is none.
    std::string value(const std::string& key) const;
};

// How a child ended.
struct ChildOutcome {
    bool exited = false;         // it returned normally (no signal)
    int exitCode = -1;           // when exited
    int signal = 0;              // when killed by a signal
    long peakMemoryGrowthKb = 0; // how much its peak resident memory rose while it worked
    Report report;
    std::string describe() const;
};

// Runs `work` in a forked child and waits for it. `work` fills the report; the child's peak
// memory is measured around it. A child still running after `watchdogSeconds` is stopped by
// SIGALRM (a hang, not a slow run: keep the bound generous).
ChildOutcome runInChild(const std::function<void(Report&)>& work, unsigned watchdogSeconds = 300);

// Size and content of every file and the names of every folder under `root`, skipping the
// subtrees named in `skip` (paths relative to root).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& root, const std::vector<std::string>& skip = {});

// The entry names in a folder, sorted ("<missing>" when it cannot be listed).
std::vector<std::string> listFolder(const std::filesystem::path& folder);

// Puts a fresh tmpfs of `options` (e.g. "size=64k") on `folder` in a mount namespace of this
// process's own, so that no other process sees it and it goes when the process ends. Call it
// in a child only. Returns "" on success, otherwise why it could not be done.
std::string mountPrivateTmpfs(const std::filesystem::path& folder, const std::string& options);

// Makes the tmpfs on `folder` read-only, or writable again.
std::string remountTmpfs(const std::filesystem::path& folder, const std::string& options,
                         bool readOnly);

} // namespace fault_support
