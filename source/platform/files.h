// Whole-file reads, line-by-line reads and atomic replacement of files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Outcome of a write. `error` names what failed, for the learner.
struct WriteResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Reads a whole file, up to `limit` bytes; nullopt when it cannot be opened or read.
// Stops reading at the limit (the rest of the file is ignored).
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    std::size_t limit = std::size_t(-1));

// Replaces `path` with `bytes` so that at every moment the file is either the old one or the
// complete new one: write a temporary file beside it, flush it to disk, rename it over the old
// one, then flush the folder. On any failure the temporary file is removed and the old file is
// left as it was.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Writes all of `bytes` to the descriptor, going on after short writes and EINTR; false (with
// errno set) when a write fails.
bool writeAll(int fd, std::string_view bytes);

// True when the path names a regular file that this process can open for reading.
bool isReadableFile(const std::filesystem::path& path);

// True when the path names a regular file (symbolic links are followed).
bool isRegularFile(const std::filesystem::path& path);

// Splits text into lines: a line ends at CR or at CR LF; a lone LF is an ordinary character;
// the last line may lack a terminator. Calls `visit(line)` for each line and stops early when
// it returns false.
template <typename Visit> void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t cr = text.find('\r', pos);
        if (cr == std::string_view::npos) {
            visit(text.substr(pos));
            return;
        }
        if (!visit(text.substr(pos, cr - pos))) return;
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
}

// Reads the lines of a file one at a time through a fixed-size buffer, so that a huge file
// costs no more memory than its longest line (itself capped at `maxLineBytes`: the rest of a
// longer line is skipped). Lines follow the rule of forEachLine.
class LineReader {
public:
    explicit LineReader(const std::filesystem::path& path, std::size_t maxLineBytes = 1 << 20);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Reads the next line into `line` (without terminator); false at the end of the file.
    bool next(std::string& line);

private:
    bool fill();

    int fd_ = -1;
    std::size_t maxLineBytes_;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skipLf_ = false;
};

} // namespace platform
