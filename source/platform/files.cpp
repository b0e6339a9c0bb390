#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string describe(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(st.st_size), limit);
    data.reserve(want);
    char buf[kChunk];
    while (data.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - data.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool isRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isReadableFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

namespace {

// Removes the temporary files that saves of `path` killed before their rename left behind:
// ".<name>.new-" and six characters, beside the file. `keep` is the one being written now.
void removeLeftovers(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& keep) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->path().string() != keep && it->is_regular_file(ec))
            ::unlink(it->path().c_str());
    }
}

} // namespace

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".new-XXXXXX";
    std::string temp = (folder / name).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return {false, describe("cannot save", path, errno)};

    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    const auto fail = [&](const char* what, const std::filesystem::path& p) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return WriteResult{false, describe(what, p, err)};
    };
    if (!writeAll(fd, bytes)) return fail("cannot save", path);
    if (::fsync(fd) != 0) return fail("cannot save", path);
    if (::close(fd) != 0) {
        fd = -1;
        int err = errno;
        ::unlink(temp.c_str());
        return {false, describe("cannot save", path, err)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {false, describe("cannot save", path, err)};
    }
    removeLeftovers(folder, name.substr(0, name.size() - 6), temp);
    // Make the rename itself durable. A failure here leaves the new file in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {true, {}};
}

LineReader::LineReader(const std::filesystem::path& path, std::size_t maxLineBytes)
    : maxLineBytes_(maxLineBytes) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    buffer_.resize(kChunk);
}

LineReader::~LineReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool LineReader::fill() {
    if (eof_ || fd_ < 0) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    for (;;) {
        ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool LineReader::next(std::string& line) {
    line.clear();
    bool any = false;    // something of this line was seen (text or its terminator)
    bool capped = false; // the line passed maxLineBytes_; the rest is being skipped
    for (;;) {
        if (skipLf_) {
            if (begin_ == end_ && !fill()) return any;
            skipLf_ = false;
            if (buffer_[begin_] == '\n') ++begin_;
        }
        const char* data = buffer_.data();
        const void* cr = begin_ < end_ ? std::memchr(data + begin_, '\r', end_ - begin_) : nullptr;
        const std::size_t stop =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : end_;
        if (stop > begin_) {
            any = true;
            if (!capped) {
                std::size_t take = std::min(stop - begin_, maxLineBytes_ - line.size());
                line.append(data + begin_, take);
                capped = line.size() >= maxLineBytes_;
            }
        }
        if (cr) {
            begin_ = stop + 1;
            skipLf_ = true;
            return true;
        }
        begin_ = end_;
        if (capped) {
            // Nothing of the rest is kept; read on without growing the buffer.
            begin_ = end_ = 0;
        }
        if (!fill()) return any;
    }
}

} // namespace platform
