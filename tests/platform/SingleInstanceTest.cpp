#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A name of this test process alone, so a running installer is never met.
std::string uniqueName(const char* what) {
    return std::string("copperleaf-test-") + what + "-" + std::to_string(::getpid());
}

TEST(SingleInstanceTest, TheSecondCopyAsksTheFirstToRaiseItsWindow) {
    platform::SingleInstance first(uniqueName("raise"));
    ASSERT_EQ(platform::InstanceRole::First, first.claim());
    std::atomic<int> raises{0};
    ASSERT_TRUE(first.listen([&] { ++raises; }));
    EXPECT_FALSE(first.listen([] {})) << "one listener";

    for (int copy = 1; copy <= 2; ++copy) {
        platform::SingleInstance later(uniqueName("raise"));
        EXPECT_EQ(platform::InstanceRole::Second, later.claim());
        EXPECT_EQ(copy, raises.load()) << "answered only after the raise was handed over";
        EXPECT_FALSE(later.listen([] {}));
    }
}

TEST(SingleInstanceTest, ARequestBeforeListeningWaitsInTheQueue) {
    platform::SingleInstance first(uniqueName("queued"));
    ASSERT_EQ(platform::InstanceRole::First, first.claim());
    std::atomic<int> raises{0};
    std::thread later([] {
        platform::SingleInstance copy(uniqueName("queued"));
        EXPECT_EQ(platform::InstanceRole::Second, copy.claim());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.listen([&] { ++raises; });
    later.join();
    EXPECT_EQ(1, raises.load());
}

TEST(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstCopyEnds) {
    {
        platform::SingleInstance first(uniqueName("ends"));
        ASSERT_EQ(platform::InstanceRole::First, first.claim());
        first.listen([] {});
        first.stop();
    }
    platform::SingleInstance next(uniqueName("ends"));
    EXPECT_EQ(platform::InstanceRole::First, next.claim());
    EXPECT_NE(std::string::npos, next.socketName().find("." + std::to_string(::geteuid())));
}

}  // namespace
