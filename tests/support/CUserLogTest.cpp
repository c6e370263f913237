#include "src/support/CUserLog.h"

#include <thread>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

// The process's reporter starts a worker with a client of its own: keep it
// away from any real service and from the machine's state.
struct IsolatedReporterEnvironment {
    IsolatedReporterEnvironment() {
        ::setenv("COPPERLEAF_STATE_DIR", (state.path() + "/state").c_str(), 1);
        for (const char* variable : {"COPPERLEAF_SOFTWARE_LOG_URL", "COPPERLEAF_LOG_SERVER_URL",
                                     "COPPERLEAF_GEOLOCATION_URL", "COPPERLEAF_COLLECTOR_URL"})
            ::setenv(variable, "http://127.0.0.1:1/closed", 1);
    }
    testing_support::TempFolder state;
};
const IsolatedReporterEnvironment isolated;

TEST(CUserLogTest, InstanceIsOneObject) {
    CUserLog* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &CUserLog::Instance(); });
    for (auto& thread : threads)
        thread.join();
    for (CUserLog* reporter : seen)
        EXPECT_EQ(reporter, &CUserLog::Instance());
}

TEST(CUserLogTest, EventsFromSeveralThreadsKeepEachThreadsOrder) {
    CUserLog reporter;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&reporter, t] {
            for (int i = 0; i < kEach; ++i)
                reporter.AddEvent("DownloaderInfo", std::to_string(t), std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();

    const std::vector<UsageEvent> queued = reporter.QueuedEvents();
    ASSERT_EQ(queued.size(), static_cast<size_t>(kThreads * kEach));
    int next[kThreads] = {};
    for (const UsageEvent& event : queued) {
        const int thread = std::stoi(event.action);
        EXPECT_EQ(std::stoi(event.label), next[thread]++);
    }

    UsageEvent oldest;
    ASSERT_TRUE(reporter.TakeOldest(oldest));
    EXPECT_EQ(oldest.label, "0");
    EXPECT_EQ(reporter.QueuedEvents().size(), static_cast<size_t>(kThreads * kEach - 1));
}

TEST(CUserLogTest, AnEventIsDroppedWhenTheQueueStaysLockedPastTheBound) {
    CUserLog reporter;
    reporter.AddEvent("DownloaderInfo00", "Country", "Germany");
    std::unique_lock<BoundedLock> held(reporter.QueueLock());
    std::thread sender(
        [&reporter] { reporter.AddEvent("DownloaderInfo00", "ClickInstall001", ""); });
    sender.join();  // returns after the bounded wait, without the event
    held.unlock();
    const std::vector<UsageEvent> queued = reporter.QueuedEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].action, "Country");

    UsageEvent event;
    ASSERT_TRUE(reporter.TakeOldest(event));
    EXPECT_FALSE(reporter.TakeOldest(event)) << "an empty queue gives nothing";
}

TEST(CUserLogTest, ContextIsStored) {
    CUserLog reporter;
    EXPECT_EQ(reporter.SiteId(), 0);
    reporter.SetContext(102, "Copperleaf Phone Salvage");
    EXPECT_EQ(reporter.SiteId(), 102);
    EXPECT_EQ(reporter.ProductName(), "Copperleaf Phone Salvage");
}

}  // namespace
