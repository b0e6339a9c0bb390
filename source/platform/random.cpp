#include "platform/random.h"

#include <chrono>

namespace platform {
namespace {

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t systemTimeOfDay() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

TimeStirredRandom::TimeStirredRandom(std::function<std::uint64_t()> clock)
    : clock_(clock ? std::move(clock) : std::function<std::uint64_t()>(systemTimeOfDay)),
      state_(mix(clock_())) {}

double TimeStirredRandom::next() {
    // Stir in the clock only when it moved: the state already differs from the last call.
    const std::uint64_t now = clock_();
    if (now != lastTime_) {
        state_ ^= mix(now);
        lastTime_ = now;
    }
    state_ += 0x9E3779B97F4A7C15ULL;
    // Top 53 bits give a double uniform in [0, 1).
    return static_cast<double>(mix(state_) >> 11) * 0x1.0p-53;
}

} // namespace platform
