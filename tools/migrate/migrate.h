// tarvik-migrate: makes a Data folder and a grade selection copied from a Korean Windows
// machine usable here. Notes pages whose names arrived as code page 949 bytes are renamed to
// the UTF-8 names the program looks up; the data files are checked (never rewritten) for an
// encoding other than code page 949; a grade selection is copied into the program folder when
// none is there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace migrate {

// Exit codes.
inline constexpr int kAllWell = 0;
inline constexpr int kLeftAlone = 1; // something was reported and left as it was
inline constexpr int kUsage = 2;     // bad arguments, or no Data folder to work on

// What a file name found in the Data folder calls for.
enum class NameVerdict {
    AlreadyUtf8, // valid UTF-8: the program finds the file under this name as it is
    Rename,      // code page 949 bytes of a plain file name: rename to `target`
    Undecodable, // neither UTF-8 nor valid code page 949
    NotPlain,    // code page 949, but its decoding (`target`) is not one plain file name
};

struct NameDecision {
    NameVerdict verdict = NameVerdict::AlreadyUtf8;
    std::string target; // the decoded name (UTF-8) for Rename and NotPlain
    std::string reason; // why, for NotPlain
};

NameDecision decideName(std::string_view raw);

// How a text file's bytes are encoded.
enum class TextVerdict {
    Ascii,   // only ASCII: the same in code page 949 and UTF-8
    Cp949,   // valid code page 949 and not UTF-8
    Utf8,    // UTF-8 with non-ASCII text (or a UTF-8 byte order mark)
    Utf16,   // a UTF-16 byte order mark or NUL bytes
    Neither, // not valid in any of these
};

TextVerdict classifyText(std::string_view bytes);

// True when some line ends in LF without CR before it (the program reads such a file as one
// long line).
bool hasBareLineFeed(std::string_view bytes);

// A file name or path as it can be shown on a UTF-8 terminal: UTF-8 stays as it is; bytes that
// are not UTF-8 and control characters appear as \xNN, and a backslash as "\\".
std::string printable(std::string_view raw);

struct Options {
    bool dryRun = false;
    std::filesystem::path dataFolder;
    std::optional<std::filesystem::path> configFile;
};

// The program folder that belongs to a Data folder: its parent ("x/Data/" and "x/Data" both
// give "x"), made absolute.
std::filesystem::path programFolderOf(const std::filesystem::path& dataFolder);

// Does the work; one line per file to `out`, refusals of the arguments to `err`. Returns one
// of the exit codes above.
int migrate(const Options& options, std::ostream& out, std::ostream& err);

// The command: parses the arguments (without the program name) and runs migrate().
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace migrate
