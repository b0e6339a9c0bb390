#include "platform/random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

TEST(TimeStirredRandom, ValuesLieInUnitIntervalAndDifferWithinOneClockTick) {
    platform::TimeStirredRandom random([] { return std::uint64_t{42}; }); // the clock stands still
    std::set<double> seen;
    for (int i = 0; i < 1000; ++i) {
        const double u = random.next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(TimeStirredRandom, TheClockStirsTheSequence) {
    std::uint64_t t1 = 1, t2 = 2;
    platform::TimeStirredRandom a([&] { return t1++; });
    platform::TimeStirredRandom b([&] { return t2++; });
    int same = 0;
    for (int i = 0; i < 100; ++i)
        same += a.next() == b.next();
    EXPECT_LT(same, 5);
}

} // namespace
