// The program's own start-up, as the learner starts it, up to the first character on screen.
// It is window::run itself, the program's entry point, so it cannot drift from it: the
// application object, font substitutions, driver, window, the signal watch, Load and
// showCentred, with the files in the folder of the executable. scripts/bench.sh copies this
// executable into a prepared program folder (character file, progress file, every grade box
// on). first_paint.cpp ends the process right after the large character's first paint has
// reached the screen, before the shut-down save, so the prepared folder is never written.
#include "window/app.h"

int main(int argc, char** argv) {
    return window::run(argc, argv);
}
