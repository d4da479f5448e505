// The clock that times the calls into the plug-in: its ticks, turned into seconds, agree with the
// steady clock, and only the timed stretches count.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/call_clock.h"

namespace {

using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

TEST(CallClock, TimedStretchesAddUpToTheSteadyClocksTime)
{
    const CallClock clock;
    uint64_t inside = 0;
    double expected = 0.0;
    for (const auto pause : {std::chrono::milliseconds(20), std::chrono::milliseconds(5), std::chrono::milliseconds(40)}) {
        const Steady::time_point start = Steady::now();
        {
            const TimedCall timed(clock, inside);
            std::this_thread::sleep_for(pause);
        }
        expected += SecondsSince(start);
        // Between the calls: not counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_NEAR(clock.Seconds(inside), expected, 0.02 * expected);
    EXPECT_EQ(clock.Seconds(0), 0.0);
}

}  // namespace
