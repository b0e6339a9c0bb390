// Colours as RGB triples, and the desktop's named system colours.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// The named system colours the window uses. On Windows they follow the desktop theme; here they
// are fixed to values that sit well with a light Linux desktop theme. This is the one place
// that defines them.
namespace system_color {
inline constexpr Rgb activeBorder{222, 221, 218};
inline constexpr Rgb inactiveBorder{236, 235, 233};
inline constexpr Rgb appWorkspace{110, 110, 116};
inline constexpr Rgb inactiveCaptionText{250, 249, 247};
inline constexpr Rgb buttonFace{240, 240, 240};
} // namespace system_color

} // namespace platform
