// tarvik-cards: takes the characters along, as printable flash cards (PDF) or as a file that
// Anki imports. Reads a program folder with the program's own loaders and never writes to it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cards {

// Exit codes.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1; // a file could not be read or written; nothing was written
inline constexpr int kUsage = 2;  // a wrong command line (an unknown grade among them)

// The command: parses the arguments (without the program's name), reads the program folder
// (`--folder`, or `defaultFolder`), writes the output file whole or not at all, and tells what
// it did to `out` and what went wrong to `err`, in Korean. Needs a Qt Gui application object.
int runCommand(const std::vector<std::string>& args, const std::string& defaultFolder,
               std::ostream& out, std::ostream& err);

// The Korean help text.
std::string helpText();

} // namespace cards
