// Lays out a program folder for the start-up programs: the character file, a progress file and
// a grade selection with every box checked.
#include "sample_data.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    bool shipped = false;
    bench::characterFileBytes(&shipped);
    bench::prepareProgramFolder(argv[1]);
    std::printf("%s\n", shipped ? "shipped" : "generated");
    return 0;
}
