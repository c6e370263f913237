// The usage-event reporter delivering to maker-server's collector.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "src/support/CUserLog.h"
#include "tests/weblog/WebLogServer.h"
#include "weblog/SystemInfo.h"
#include "weblog/WebLog.h"

namespace {

using testing_support::RecordedParams;
using testing_support::recordValue;
using testing_support::WebLogServer;

// The tracking id, then the version, then the site names for sites 101, 106 and 102 in that order,
// as the dimension test shows.
ReporterSettings settings() {
    return ReporterSettings{"UA-12345-6", "1.0.0", "www.site101.example", "de.site106.example",
                            "dl.site102.example"};
}

class ReporterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.ready()); }

    // Each reporter gets a new WebLog client over the fixture's store and manual clock. idleWait
    // is the time between the worker's looks at an idle queue.
    std::unique_ptr<CUserLog> reporter(const weblog::Endpoints& endpoints,
                                       std::chrono::milliseconds idleWait = CUserLog::kIdleWait) {
        std::unique_ptr<IWebLog, WebLogReleaser> client(
            new weblog::WebLog(endpoints, *store, clock));
        return std::make_unique<CUserLog>(std::move(client), settings(), idleWait);
    }

    // Polls the hits file until at least count hits are recorded. Callers still assert the exact
    // size, so extra hits fail too.
    std::vector<RecordedParams> waitForHits(size_t count) {
        return testing_support::waitForRecords(
            server.hitsFile(),
            [count](const std::vector<RecordedParams>& hits) { return hits.size() >= count; });
    }

    testing_support::TempFolder temp;
    testing_support::ScopedEnv state{"COPPERLEAF_STATE_DIR", temp / "state"};
    std::unique_ptr<platform::RegistryStore> store =
        platform::openFileRegistryStore(temp / "registry");
    testing_support::ManualClock clock;
    WebLogServer server;
};

TEST_F(ReporterTest, HitsCarryExactlyTheParametersOfTheEventTable) {
    // The machine is identified slowly, so the context is set before the
    // worker builds its first hit (launchDownloader001).
    weblog::Endpoints endpoints = server.endpoints();
    // Delaying the software log by 1000 ms keeps the worker busy identifying the machine. By then
    // SetContext and both events are already in place, before the first hit is built.
    endpoints.softwareLogUrl = server.url("/fault/slow-1000/downloads/service/softwarelog.txt");
    auto log = reporter(endpoints);
    log->SetContext(102, "Copperleaf Phone Salvage");
    log->AddEvent("DownloaderInfo00", "Country", "Germany");
    log->AddEvent("DownloaderInfo", "ClickInstall001", "");

    const std::vector<RecordedParams> hits = waitForHits(3);
    ASSERT_EQ(hits.size(), 3u);
    // The client id is the machine id followed by the adapter address, with no separator.
    const std::string clientId = weblog::MachineId() + weblog::AdapterAddress();
    auto expected = [&clientId](const std::string& category, const std::string& action,
                                const std::string& label) {
        return RecordedParams{{"v", "1"},
                              {"tid", "UA-12345-6"},
                              {"cid", clientId},
                              {"t", "event"},
                              {"ec", category},
                              {"ea", action},
                              {"el", label},
                              {"an", "Downloader"},
                              {"av", "1.0.0"},
                              {"cd1", "1.0.0"},
                              {"cd2", "-1"},
                              {"cd3", "dl.site102.example"},
                              {"cd4", "Copperleaf Phone Salvage"}};
    };
    // The third hit is the launch event, which the worker queues itself without any AddEvent call.
    std::vector<RecordedParams> wanted = {expected("DownloaderInfo00", "Country", "Germany"),
                                          expected("DownloaderInfo", "ClickInstall001", ""),
                                          expected("DownloaderInfo00", "launchDownloader001", "")};
    for (const RecordedParams& hit : wanted)
        EXPECT_NE(std::find(hits.begin(), hits.end(), hit), hits.end()) << recordValue(hit, "ea");
    const auto country = std::find(hits.begin(), hits.end(), wanted[0]);
    const auto install = std::find(hits.begin(), hits.end(), wanted[1]);
    EXPECT_LT(country, install) << "oldest first";
    EXPECT_EQ(server.requests("/AddUserInfo").size(), 1u) << "the worker identified the machine";
}

// A hit carries the context of the moment it is built: an event queued
// before SetContext (while the worker still identifies the machine) is sent
// with it.
TEST_F(ReporterTest, EventsQueuedBeforeTheContextAreSentWithIt) {
    weblog::Endpoints endpoints = server.endpoints();
    endpoints.softwareLogUrl = server.url("/fault/slow-1000/downloads/service/softwarelog.txt");
    auto log = reporter(endpoints);
    log->AddEvent("DownloaderInfo00", "Country", "Germany");
    // The event queued before SetContext still carries site 101's name, because context is read
    // when a hit is built.
    log->SetContext(101, "Copperleaf Phone Salvage");

    const std::vector<RecordedParams> hits = waitForHits(2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(recordValue(hits[0], "ea"), "Country");
    for (const RecordedParams& hit : hits) {
        EXPECT_EQ(recordValue(hit, "cd3"), "www.site101.example") << recordValue(hit, "ea");
        EXPECT_EQ(recordValue(hit, "cd4"), "Copperleaf Phone Salvage") << recordValue(hit, "ea");
    }
}

TEST(CustomDimensionTailTest, TheSiteNameIsSentOnlyForItsThreeSites) {
    // Sites 0 and 103 drop cd3 entirely. The name "P & Q" is percent-encoded as P%20%26%20Q.
    const std::pair<int, std::string> cases[] = {
        {101, "&cd1=1.0.0&cd2=-1&cd3=www.site101.example&cd4=P%20%26%20Q"},
        {106, "&cd1=1.0.0&cd2=-1&cd3=de.site106.example&cd4=P%20%26%20Q"},
        {102, "&cd1=1.0.0&cd2=-1&cd3=dl.site102.example&cd4=P%20%26%20Q"},
        {0, "&cd1=1.0.0&cd2=-1&cd4=P%20%26%20Q"},
        {103, "&cd1=1.0.0&cd2=-1&cd4=P%20%26%20Q"},
    };
    CUserLog log(nullptr, settings());  // no client: the worker only empties the queue
    for (const auto& [site, tail] : cases) {
        log.SetContext(site, "P & Q");
        EXPECT_EQ(log.CustomDimensionTail(), tail) << site;
    }
    // An empty name still sends cd4, with nothing after the equals sign.
    log.SetContext(102, "");
    EXPECT_EQ(log.CustomDimensionTail(), "&cd1=1.0.0&cd2=-1&cd3=dl.site102.example&cd4=");
    EXPECT_EQ(CUserLog::VersionText(2, 4, 0), "2.4.0");
}

TEST_F(ReporterTest, EventsFromSeveralThreadsArriveAllInEachThreadsOrder) {
    auto log = reporter(server.endpoints());
    constexpr int kThreads = 4, kEach = 40;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i)
                log->AddEvent("DownloaderInfo", "T" + std::to_string(t), std::to_string(i));
        });
    }
    for (std::thread& sender : senders)
        sender.join();

    // 4 threads times 40 events is 160, plus the launch event, for 161 hits.
    const std::vector<RecordedParams> hits = waitForHits(kThreads * kEach + 1);
    ASSERT_EQ(hits.size(), static_cast<size_t>(kThreads * kEach + 1));
    int next[kThreads] = {};
    for (const RecordedParams& hit : hits) {
        const std::string action = recordValue(hit, "ea");
        if (action == "launchDownloader001")
            continue;
        // The thread number is the single digit after 'T', which holds only while kThreads stays
        // below 10.
        const int thread = action[1] - '0';
        // Each thread's counter must match the label in turn. That proves every thread's events
        // arrive in its own order, however the threads interleave.
        EXPECT_EQ(recordValue(hit, "el"), std::to_string(next[thread]++)) << action;
    }
    for (int count : next)
        EXPECT_EQ(count, kEach);
}

TEST_F(ReporterTest, TheLaunchEventIsQueuedEvenWhenIdentificationFailsThreeTimes) {
    weblog::Endpoints endpoints = server.endpoints();
    // Both identification addresses are made to fail. The launch hit must still be sent, after
    // three enrolment requests.
    endpoints.softwareLogUrl = server.url("/fault/404/downloads/service/softwarelog.txt");
    endpoints.logServerUrl = server.url("/fault/silent");
    auto log = reporter(endpoints);
    const std::vector<RecordedParams> hits = waitForHits(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(recordValue(hits[0], "ea"), "launchDownloader001");
    EXPECT_EQ(server.requests("/AddUserInfo").size(), 3u)
        << "three InitUser calls, one enrolment each";
}

// An event queued while the worker idles reaches the collector at once, not
// at the worker's next look at the queue: that look is an hour away here.
TEST_F(ReporterTest, ALoneEventReachesTheCollectorWithoutTheIdleLook) {
    auto log = reporter(server.endpoints(), std::chrono::hours(1));
    // After the launch hit, the worker has nothing left and goes idle for an hour.
    ASSERT_EQ(waitForHits(1).size(), 1u);  // launchDownloader001: the worker idles now
    for (size_t i = 0; i < 3; ++i) {
        // The pause lets the worker settle back into idling before each event. 2 + i hits means
        // the launch plus i + 1 events.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log->AddEvent("DownloaderInfo00", "Start001", std::to_string(i));
        ASSERT_EQ(waitForHits(2 + i).size(), 2 + i);
    }
}

TEST_F(ReporterTest, TheEndDeliversWhatIsQueuedAndReturnsSoon) {
    auto log = reporter(server.endpoints());
    waitForHits(1);  // launchDownloader001: the worker is idle now
    log->AddEvent("DownloaderInfo00", "Start001", "");
    const auto start = std::chrono::steady_clock::now();
    // Destroying the reporter must deliver the queued event within 5 s, so two hits are recorded:
    // the launch, then Start001.
    log.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const std::vector<RecordedParams> hits = server.hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(recordValue(hits[1], "ea"), "Start001");
}

TEST_F(ReporterTest, TheEndCutsARequestInProgressShort) {
    weblog::Endpoints endpoints = server.endpoints();
    // A 20000 ms delay on the software log holds the worker inside identification while the
    // reporter is destroyed.
    endpoints.softwareLogUrl = server.url("/fault/slow-20000/downloads/service/softwarelog.txt");
    auto log = reporter(endpoints);
    testing_support::waitForRecords(server.requestsFile(),
                                    [](const auto& requests) { return !requests.empty(); });
    const auto start = std::chrono::steady_clock::now();
    log.reset();  // the worker waits for the software log: identification is cut short
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Identification never finished, so not even the launch hit was sent.
    EXPECT_TRUE(server.hits().empty());
}

TEST_F(ReporterTest, ASlowCollectorNeverDelaysTheSenders) {
    // Every collector request is slowed by 300 ms. Each AddEvent is still timed to stay below
    // kLockWait.
    auto log = reporter(server.endpoints("/fault/slow-300"));
    auto longest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        log->AddEvent("DownloaderInfo", "Tick", std::to_string(i));
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(longest, CUserLog::kLockWait);
}

}  // namespace
