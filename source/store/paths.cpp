#include "store/paths.h"

#include "platform/files.h"
#include "platform/utf8.h"

#include <system_error>

namespace store {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t start = pos;
        const char32_t cp = platform::nextCodePoint(name, pos);
        if (cp == platform::kReplacementCharacter && pos - start != 3) return false; // malformed
        if (cp < 0x20 || cp == 0x7F || cp == '/' || cp == '\\') return false;
    }
    return true;
}

std::optional<std::filesystem::path> AppPaths::notesPage(std::string_view c) const {
    if (!isPlainFileName(c)) return std::nullopt;
    return dataFolder() / std::filesystem::path(std::string(c));
}

int find_update(const std::filesystem::path& file_str) {
    return platform::isReadableFile(file_str) ? 0 : 1;
}

bool hasNotesPage(const AppPaths& paths, std::string_view c) {
    const auto page = paths.notesPage(c);
    return page && platform::isRegularFile(*page);
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

} // namespace store
