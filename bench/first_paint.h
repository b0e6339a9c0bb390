// Ends a start-up measurement at the first character on screen. Linking first_paint.cpp into a
// program installs, as soon as its application object exists, a watch over every widget: when
// the widget named kWatchedWidget (the large character) has painted and that paint has gone to
// the screen, the process ends at once. It ends with _Exit, so nothing after start-up (the
// shut-down save, tearing the window down) is timed, on either side.
#pragma once

namespace bench {

inline constexpr const char* kWatchedWidget = "한글자";

} // namespace bench
