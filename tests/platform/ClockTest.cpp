/*
 * Checks that tick differences are taken modulo 2^32, so a later tick that has wrapped past zero
 * still gives the short forward distance, and that the real clock advances across a sleep.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, TickDifferencesSurviveTheWrapAround) {
    EXPECT_EQ(platform::tickDiff(1500, 1000), 500u);
    // 0xFFFFFF00 is 256 ticks short of wrapping, so reaching 200 takes 256 + 200 = 456 ticks.
    EXPECT_EQ(platform::tickDiff(200, 0xFFFFFF00u), 456u);
    EXPECT_EQ(platform::tickDiff(0, 0xFFFFFFFFu), 1u);
}

TEST(ClockTest, TheSystemClockMovesForward) {
    platform::Clock& clock = platform::systemClock();
    const platform::Tick before = clock.tickCount();
    clock.sleepMs(5);
    EXPECT_GE(platform::tickDiff(clock.tickCount(), before), 5u);
}

}  // namespace
