// Running the program: the application object, the window, and an orderly end on signals.
#pragma once

namespace window {

// Starts the program with its files in the folder of the running executable; returns the exit
// code.
int run(int argc, char** argv);

} // namespace window
