// The download driver against maker-server: its results, events, log lines
// and progress reports.
#include "src/DownLoadImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "src/CDownloader.h"
#include "src/DownloadProgressSink.h"
#include "src/support/CUserLog.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ServedFileFixture.h"
#include "tests/fixtures/MakerServerProcess.h"

using engine_test::fileMd5;
using engine_test::readFile;
using engine_test::ScaledClock;
using engine_test::writeRandomFile;
using testing_support::MakerServerProcess;
using testing_support::ScopedEnv;

namespace {

constexpr int64_t kMiB = 1048576;

class RecordingSink : public DownloadProgressSink {
  public:
    void OnDownloadProgress(int64_t done, int64_t total) override {
        std::lock_guard<std::mutex> guard(lock);
        values.emplace_back(done, total);
    }
    std::mutex lock;
    std::vector<std::pair<int64_t, int64_t>> values;
};

class DriverTest : public engine_test::ServedFileFixture {
  protected:
    DriverTest() : ServedFileFixture(3 * kMiB + 12345, /*https=*/true, /*seed=*/1) {}
    void SetUp() override {
        ServedFileFixture::SetUp();
        // The same file again under a second path.
        std::filesystem::create_directories(files / "cdn");
        writeRandomFile(files / "cdn/f.bin", 3 * kMiB + 12345, 1);
        hooks.userLog = &events;
        setDownloadProgressSink(&sink);
    }
    void TearDown() override { setDownloadProgressSink(nullptr); }

    int fetch(const std::string& url) {
        return CDownLoadImpl().SuperDownloadFile(url, output(), "", hooks);
    }
    std::string output() const { return work / "setup.bin"; }
    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const UsageEvent& e : events.QueuedEvents())
            out.push_back(e.action);
        return out;
    }

    CUserLog events;
    DownloadDriverHooks hooks;
    RecordingSink sink;
};

}  // namespace

TEST_F(DriverTest, CompleteDownloadReportsItsFigures) {
    ASSERT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kComplete);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
    std::vector<std::string> expected = {"DownloadRate", "TotalRequestTimes", "DownloadRateMin",
                                         "DownloadRateMax"};
    EXPECT_EQ(actions(), expected);
    auto queued = events.QueuedEvents();
    EXPECT_EQ(queued[0].category, "DownloaderInfo00");
    EXPECT_EQ(queued[1].category, "DownloaderInfo");
    EXPECT_EQ(queued[1].label, "3");  // one request per task
    EXPECT_NE(queued[0].label.find(" MB/s"), std::string::npos);
    EXPECT_EQ(log.count(" Average speed: " + queued[0].label), 1u);
    EXPECT_EQ(log.count(" Download speed range " + queued[2].label + " - " + queued[3].label), 1u);
    EXPECT_EQ(log.count(" Download will stop"), 1u);
    EXPECT_EQ(log.count(" Download Stopped！"), 1u);
    EXPECT_EQ(log.count("Mission Failed"), 0u);

    // Progress: only changes, never backwards, against the file's length.
    ASSERT_FALSE(sink.values.empty());
    for (size_t i = 1; i < sink.values.size(); ++i)
        EXPECT_GT(sink.values[i].first, sink.values[i - 1].first);
    for (const auto& v : sink.values)
        EXPECT_EQ(v.second, 3 * kMiB + 12345);

    // Every task is recorded finished; a second run has nothing to do.
    std::string info = readFile(output() + ".xml");
    EXPECT_EQ(log.count(" Load tasks from file success!"), 0u);
    EXPECT_EQ(info.find("<TaskStatus>0</TaskStatus>"), std::string::npos);
    CUserLog second;
    hooks.userLog = &second;
    EXPECT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kComplete);
    EXPECT_TRUE(second.QueuedEvents().empty());
    EXPECT_EQ(log.count(" Load tasks from file success!"), 1u);
    EXPECT_EQ(log.count(" Average speed: "), 1u);
}

TEST_F(DriverTest, FailedSetUpGivesMinusOneAndAnEmptyTaskFile) {
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?status=404")), CDownLoadImpl::kNotComplete);
    EXPECT_TRUE(events.QueuedEvents().empty());
    std::string info = readFile(output() + ".xml");
    EXPECT_NE(info.find("<TaskInfo>"), std::string::npos);
    EXPECT_EQ(info.find("<Task>"), std::string::npos);
    EXPECT_EQ(log.count(" [Error]: error to loadDownloadTask"), 1u);
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?loop=1")), CDownLoadImpl::kNotComplete);
}

TEST_F(DriverTest, OfflineGivesMinusTwo) {
    hooks.isOnline = [](const std::string&) { return false; };
    EXPECT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kOffline);
    EXPECT_NE(readFile(output() + ".xml").find("<Task>"), std::string::npos);
}

TEST_F(DriverTest, NoProgressForThirtySecondsGivesMinusThree) {
    ScaledClock fast(100);  // 30 s pass in 0.3 s
    hooks.clock = &fast;
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?stall=20")), CDownLoadImpl::kNoProgress);
    std::vector<std::string> expected = {"NoDownloadSpeed"};
    EXPECT_EQ(actions(), expected);
    EXPECT_EQ(log.count("Mission Failed"), 1u);
}

TEST_F(DriverTest, NoSpeedEventIsSentOncePerDownload) {
    ScaledClock fast(5);  // a one-second stall is five seconds here
    hooks.clock = &fast;
    hooks.threadCount = 1;
    // The first two requests stall one second each before sending.
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?stall=1&faults=2")), CDownLoadImpl::kComplete);
    auto a = actions();
    EXPECT_EQ(std::count(a.begin(), a.end(), "NoDownloadSpeed"), 1);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

TEST_F(DriverTest, ContentDeliveryAddressesHaveARequestBudget) {
    // Each request is cut after 200 000 bytes: about six requests per task.
    EXPECT_EQ(fetch(server.httpUrl("/cdn/f.bin?cut=200000")), CDownLoadImpl::kSourceAbandoned);
    EXPECT_EQ(log.count(" ---cdn fail:"), 1u);
    EXPECT_NE(log.text().find(" > 3 * 3"), std::string::npos);

    // The same source under a plain address keeps going and completes.
    std::filesystem::remove(output() + ".xml");
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?cut=200000")), CDownLoadImpl::kComplete);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

TEST_F(DriverTest, ChangedLengthBetweenRunsStartsOver) {
    ASSERT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kComplete);
    writeRandomFile(files / "f.bin", 5 * kMiB + 3, 2);
    EXPECT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kComplete);
    EXPECT_EQ(log.count(" taskinfo file error"), 1u);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

// Server faults that a download must survive, each ending with the digest verified.
TEST_F(DriverTest, SurvivesFaultyServers) {
    ScopedEnv ca("COPPERLEAF_CA_FILE", MakerServerProcess::caFile());
    const std::string cases[] = {
        server.httpUrl("/f.bin?cutrandom=400000"),       // cuts at random offsets
        server.httpUrl("/f.bin?rate=3000000"),           // trickles per connection
        server.httpUrl("/f.bin?norange=1"),              // ignores ranges
        server.httpUrl("/f.bin?rangeshift=7&faults=5"),  // answers the wrong range at first
        server.httpUrl("/f.bin?redirect=3"),             // redirect chain
        server.httpsUrl("/f.bin"),                       // TLS with the test authority
    };
    for (const std::string& url : cases) {
        std::filesystem::remove(output());
        std::filesystem::remove(output() + ".xml");
        EXPECT_EQ(fetch(url), CDownLoadImpl::kComplete) << url;
        EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin")) << url;
    }
}

// The configured file size bounds the length a server may announce: far
// above it (more than 16 times) the download is not even set up.
TEST_F(DriverTest, TheExpectedFileSizeBoundsTheAnnouncedLength) {
    hooks.expectedFileSize = (3 * kMiB + 12345) / 16 - 1;
    EXPECT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kNotComplete);
    EXPECT_FALSE(std::filesystem::exists(output()) && std::filesystem::file_size(output()) > 0);
    hooks.expectedFileSize = (3 * kMiB + 12345) / 16 + 1;
    EXPECT_EQ(fetch(server.httpUrl("/f.bin")), CDownLoadImpl::kComplete);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

// A server that announces a wrong length is believed; the digest check is
// what catches the short file.
TEST_F(DriverTest, WrongAnnouncedLengthIsCaughtByTheDigest) {
    EXPECT_EQ(fetch(server.httpUrl("/f.bin?length=3000000")), CDownLoadImpl::kComplete);
    EXPECT_EQ(std::filesystem::file_size(output()), 3000000u);
    std::string md5 = fileMd5(files / "f.bin");
    EXPECT_EQ(CDownLoadImpl().checkMD5(output(), md5, "", "1.0"), 0);
}

// The "DownloadRate" label: the average over every run on the file (bytes
// over the download time of all runs, whole bytes per millisecond), truncated
// to two decimals of MB/s, then written with one.
TEST(SpeedTextTest, TheAverageSpeedIsTruncatedThenWrittenWithOneDecimal) {
    const struct {
        int64_t bytes;
        int64_t downloadTime;  // ms, over all runs
        const char* text;
    } cases[] = {
        {1300000, 1000, "1.2 MB/s"},            // 1.2398 -> 1.23
        {2085000, 1000, "2.0 MB/s"},            // 1.9884 -> 1.98, written rounded
        {1048575, 1000, "1.0 MB/s"},            // 0.9995 -> 0.99, written rounded
        {10485760, 5000 + 3000, "1.2 MB/s"},    // a resumed file: 1310 B/ms -> 1 310 000 B/s
        {10485760, 3000, "3.3 MB/s"},           // the second run's time alone would say more
        {999, 1000, "0.0 MB/s"},                // under a byte per millisecond
        {5000000, 0, "0.0 MB/s"},               // no time measured
    };
    for (const auto& c : cases) {
        DownloadInfo info;
        info.bytes = c.bytes;
        info.downloadTime = c.downloadTime;
        EXPECT_EQ(averageSpeedText(info.averageBytesPerSecond()), c.text)
            << c.bytes << " B in " << c.downloadTime << " ms";
    }
    EXPECT_EQ(megabytesPerSecondText(102400.0), "102400.0 MB/s");
    EXPECT_EQ(megabytesPerSecondText(0.0), "0.0 MB/s");
}

// The sampler driven snapshot by snapshot: the lowest and highest speeds, the
// one "NoDownloadSpeed" event and the 30 s rule.
TEST(SpeedSamplesTest, SnapshotsMoveTheFiguresAsTheDriverReadsThem) {
    struct Snapshot {
        int64_t bytes;
        platform::Tick tick;
    };
    const struct {
        const char* name;
        platform::Tick start;
        std::vector<Snapshot> snapshots;
        const char* lowest;
        const char* highest;
        int noSpeedEvents;
        bool goesOn;  // the last sample did not reach the 30 s rule
    } cases[] = {
        {"never sampled", 1000, {{0, 1000}, {0, 2000}}, "102400.0 MB/s", "0.0 MB/s", 0, true},
        {"progress within one tick is no interval", 1000, {{kMiB, 1000}, {2 * kMiB, 1000}},
         "102400.0 MB/s", "0.0 MB/s", 0, true},
        {"two intervals", 0, {{kMiB, 1000}, {4 * kMiB, 1500}}, "1.0 MB/s", "6.0 MB/s", 0, true},
        {"fewer bytes change nothing", 0, {{kMiB, 1000}, {kMiB / 2, 9000}, {2 * kMiB, 2000}},
         "1.0 MB/s", "1.0 MB/s", 0, true},
        {"across the tick counter's wrap", 0xFFFFFE0Cu, {{kMiB, 500}}, "1.0 MB/s", "1.0 MB/s", 0,
         true},
        {"3 s still: one event", 0, {{0, 2999}, {0, 3000}, {0, 3500}}, "102400.0 MB/s",
         "0.0 MB/s", 1, true},
        {"stalls again after progress: still one event", 0,
         {{0, 3000}, {kMiB, 5000}, {kMiB, 8000}, {kMiB, 9000}}, "0.2 MB/s", "0.2 MB/s", 1, true},
        {"30 s still ends it", 0, {{0, 29999}, {0, 30000}}, "102400.0 MB/s", "0.0 MB/s", 1, false},
    };
    for (const auto& c : cases) {
        CUserLog events;
        DownloadSpeedSamples samples;
        samples.lastTick = c.start;
        bool goesOn = true;
        for (const Snapshot& s : c.snapshots)
            goesOn = samples.sample(s.bytes, s.tick, events);
        EXPECT_EQ(megabytesPerSecondText(samples.lowest), c.lowest) << c.name;
        EXPECT_EQ(megabytesPerSecondText(samples.highest), c.highest) << c.name;
        EXPECT_EQ(events.QueuedEvents().size(), static_cast<size_t>(c.noSpeedEvents)) << c.name;
        EXPECT_EQ(goesOn, c.goesOn) << c.name;
    }
}
