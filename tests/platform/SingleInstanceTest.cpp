/*
 * Tests the single-instance guard. The first object to claim a name becomes First, and it
 * registers one callback with listen(). Each later claim of that name becomes Second and makes the
 * first run that callback to raise its window. The name is free again once the first copy ends,
 * even if a forked child still lives. claim() comes before listen(), and a second listen() is
 * refused.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A name of this test process alone, so a running installer is never met.
std::string uniqueName(const char* what) {
    // The what part differs per test, so the tests in one process never meet each other's names
    // either.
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
        // The later claim() returns only after the first copy's callback has run, so the counter
        // already equals the copy number: 1 after the first later copy, 2 after the second.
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
    // The pause lets the thread's claim() reach the first copy before any listener exists, so its
    // request has to wait until listen() is called below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.listen([&] { ++raises; });
    // join() returns only after the thread's claim() has returned, which happens once the queued
    // raise was handed over, so exactly one raise is counted.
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
    // The socket name carries the effective user id after a dot, so copies run by different users
    // do not share a name.
    EXPECT_NE(std::string::npos, next.socketName().find("." + std::to_string(::geteuid())));
}

// A library may fork a helper that outlives this copy; the helper must not
// keep the name, or the next start would take it for a running first copy.
TEST(SingleInstanceTest, AForkedChildDoesNotKeepTheName) {
    int ready[2];
    int release[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(release));
    pid_t child = -1;
    {
        platform::SingleInstance first(uniqueName("fork"));
        ASSERT_EQ(platform::InstanceRole::First, first.claim());
        // The child inherits the guard's state along with the rest of the process; the guard is
        // destroyed in the parent at the end of this block while the child keeps running.
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Lingers, as a helper that has not executed yet would, until released.
            ::close(release[1]);
            char byte = 1;
            if (::write(ready[1], &byte, 1) == 1)
                while (::read(release[0], &byte, 1) < 0) {
                }
            ::_exit(0);
        }
    }
    char byte = 0;
    // Waiting for the child's byte ensures it is alive, holding what it inherited, when next
    // claims, so a First result shows the name was released anyway.
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    platform::SingleInstance next(uniqueName("fork"));
    EXPECT_EQ(platform::InstanceRole::First, next.claim());
    // Closing the parent's write end of release gives the child end-of-file on its read, since the
    // child closed its own copy. It then exits, and waitpid reaps it.
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace
