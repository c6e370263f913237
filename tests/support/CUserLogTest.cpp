#include "src/support/CUserLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// A client that answers at once and counts the hits handed to it. Tests spin
// on the count, so they queue the next event at the very moment the worker
// goes back to waiting, which is where a wake-up can be lost.
class RecordingClient : public IWebLog {
  public:
    int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int,
                   int) override {
        return 0;
    }
    int InitUser(const char**, const char**) override { return 0; }
    int QueryTools(const char**, int, int) override { return -1; }
    int QueryDownloader(const char**, int, int, int) override { return -1; }
    int ReportLog(int, const char*, const char*, const char*) override { return -1; }
    int SendEvent(const char*, const char*, const char*, const char*, const char* action,
                  const char* label, const char*) override {
        {
            std::lock_guard<std::mutex> lock(lock_);
            last_ = std::string(action) + ":" + label;
        }
        ++count_;
        return 0;
    }
    void Cancel() override {}

    // Spins until `count` hits were sent, at most `timeout`.
    bool waitForHits(size_t count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count_ < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    std::string last() {
        std::lock_guard<std::mutex> lock(lock_);
        return last_;
    }

  private:
    std::atomic<size_t> count_{0};
    std::mutex lock_;
    std::string last_;
};

// The idle worker's own look at the queue, made so rare here that only a
// wake-up can make it send: a missed wake-up is a lost event, not a delay.
constexpr std::chrono::hours kNoIdleLook{1};

// Each event queued while the worker is idle (or just going idle) is sent at
// once, not at the worker's next look at the queue.
TEST(CUserLogTest, EveryLoneEventWakesTheWorker) {
    auto* client = new RecordingClient;
    CUserLog reporter(std::unique_ptr<IWebLog, WebLogReleaser>(client),
                      ReporterSettings{"UA-1", "1.0.0", "", "", ""}, kNoIdleLook);
    ASSERT_TRUE(client->waitForHits(1, std::chrono::seconds(5))) << "launchDownloader001";
    constexpr int kEvents = 20000;
    for (int i = 0; i < kEvents; ++i) {
        reporter.AddEvent("DownloaderInfo", "Lone", std::to_string(i));
        ASSERT_TRUE(client->waitForHits(2 + i, std::chrono::seconds(30))) << i;
    }
    EXPECT_EQ(client->last(), "Lone:" + std::to_string(kEvents - 1));
}

// The end stops an idle worker at once, also one that is just going idle
// after a hit: the worker ends within the end's wait for delivery instead of
// being abandoned when that wait runs out.
TEST(CUserLogTest, TheEndStopsAWorkerGoingIdleAtOnce) {
    for (int round = 0; round < 50; ++round) {
        auto* client = new RecordingClient;
        auto reporter = std::make_unique<CUserLog>(std::unique_ptr<IWebLog, WebLogReleaser>(client),
                                                   ReporterSettings{"UA-1", "1.0.0", "", "", ""},
                                                   kNoIdleLook);
        ASSERT_TRUE(client->waitForHits(1, std::chrono::seconds(5))) << round;
        const auto start = std::chrono::steady_clock::now();
        reporter.reset();  // releases the client too
        EXPECT_LT(std::chrono::steady_clock::now() - start, CUserLog::kStopWait) << round;
    }
}

// Unticking the improvement box while the worker still identifies the
// machine keeps the launch event from being queued; what was queued before is
// still delivered by Stop(), and events added after it stay queued.
TEST(CUserLogTest, ConsentWithdrawnDuringIdentificationDropsTheLaunchEvent) {
    // Outlives the client, which Stop() releases.
    auto sent = std::make_shared<std::vector<std::string>>();
    struct GatedClient : RecordingClient {
        std::shared_ptr<std::vector<std::string>> sent;
        std::promise<void> opened;
        std::shared_future<void> gate = opened.get_future().share();
        int InitUser(const char**, const char**) override {
            gate.wait();
            return 0;
        }
        int SendEvent(const char*, const char*, const char*, const char*, const char* action,
                      const char*, const char*) override {
            sent->push_back(action);  // only the worker sends
            return 0;
        }
    };
    auto* client = new GatedClient;
    client->sent = sent;
    std::promise<void>& open = client->opened;
    CUserLog reporter(std::unique_ptr<IWebLog, WebLogReleaser>(client),
                      ReporterSettings{"UA-1", "1.0.0", "", "", ""});
    reporter.AddEvent("DownloaderInfo00", "Kept", "");
    reporter.SetReporting(false);
    reporter.AddEvent("DownloaderInfo00", "Dropped", "");
    open.set_value();
    reporter.Stop();
    EXPECT_TRUE(reporter.WorkerEnded());
    EXPECT_EQ(*sent, std::vector<std::string>{"Kept"});
    reporter.SetReporting(true);
    reporter.AddEvent("DownloaderInfo00", "AfterStop", "");
    ASSERT_EQ(reporter.QueuedEvents().size(), 1u);
    EXPECT_EQ(reporter.QueuedEvents()[0].action, "AfterStop");
}

}  // namespace
