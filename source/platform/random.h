// The pseudo-random source of the draw.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// A source of uniform values in [0, 1). Each call is one attempt of the draw: it stirs the
// generator with the time of day and then takes a fresh value.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// A 64-bit generator (SplitMix64) that keeps its state between calls; every call first mixes
// the current time of day into the state, so runs differ, and then advances the state, so two
// calls within one clock tick still give different values.
class TimeStirredRandom final : public RandomSource {
public:
    // `clock` returns the time of day in any fine unit; the default reads the system clock.
    explicit TimeStirredRandom(std::function<std::uint64_t()> clock = {});
    double next() override;

private:
    std::function<std::uint64_t()> clock_;
    std::uint64_t state_;
    std::uint64_t lastTime_ = 0;
};

} // namespace platform
