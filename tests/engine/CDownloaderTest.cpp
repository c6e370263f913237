// The downloader's control thread: set-up results, stopping, statistics.
#include "src/CDownloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/CDownloadThread.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ServedFileFixture.h"

using engine_test::fileMd5;
using engine_test::readFile;
using engine_test::SleepRecordingClock;
using engine_test::writeRandomFile;
using testing_support::TempFolder;

namespace {

constexpr int64_t kLength = 4 * 1048576 + 9;

class DownloaderTest : public engine_test::ServedFileFixture {
  protected:
    DownloaderTest() : ServedFileFixture(kLength, /*https=*/false) {}
    std::string output() const { return work / "out.bin"; }
};

}  // namespace

TEST(PercentTest, TruncatesToTwoDecimals) {
    const struct {
        int64_t bytes, length;
        double percent;
    } cases[] = {{1234, 10000, 12.34}, {9999999, 10000000, 99.99}, {2, 3, 66.66}, {5, 0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(percentOf(c.bytes, c.length), c.percent) << c.bytes << "/" << c.length;
}

TEST_F(DownloaderTest, UnopenableOutputFailsBeforeAnyRequest) {
    CDownloader d(server.httpUrl("/f.bin"), work / "no/such/folder/out.bin", output() + ".xml", 3);
    EXPECT_EQ(d.downloadInit(false), ecThreadsFailed);
    d.stop();
    d.waitUntilStopped();
    EXPECT_EQ(requestsSeen(), 0);
}

TEST_F(DownloaderTest, FinishedTaskFileHasNothingToDo) {
    {
        CDownloader first(server.httpUrl("/f.bin"), output(), output() + ".xml", 3);
        ASSERT_EQ(first.downloadInit(false), ecSuccess);
        first.start();
        first.waitUntilStopped();
        EXPECT_TRUE(first.running());
    }
    CDownloader again(server.httpUrl("/f.bin"), output(), output() + ".xml", 3);
    ASSERT_EQ(again.downloadInit(false), ecSuccess);
    int64_t requestsBefore = requestsSeen();
    again.start();
    again.waitUntilStopped();
    again.updateDownloadInfo();
    EXPECT_FALSE(again.running());
    EXPECT_EQ(again.info().bytes, kLength);
    EXPECT_EQ(again.info().percent, 100.0);
    EXPECT_EQ(requestsSeen(), requestsBefore);  // finished tasks need no request
    EXPECT_EQ(readFile(output()), readFile(files / "f.bin"));
}

TEST_F(DownloaderTest, StopWhileBusyWaitsRequeuesAndSavesTwice) {
    CDownloader d(server.httpUrl("/f.bin?stall=2"), output(), output() + ".xml", 2);
    ASSERT_EQ(d.downloadInit(false), ecSuccess);
    d.start();
    while (d.info().requestTimes == 0 && requestsSeen() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int savesBeforeStop = d.taskInfoSaves();
    d.stop();
    d.waitUntilStopped();
    std::string text = log.text();
    auto failed = text.find(" Stopping Download,Mission Failed");
    auto updated = text.find(" Stopping Download,Update DownloadInfo");
    auto stopped = text.find(" Download Stopped！");
    ASSERT_NE(failed, std::string::npos);
    EXPECT_LT(failed, updated);
    EXPECT_LT(updated, stopped);
    // Only the two stalled tasks were ever handed out.
    EXPECT_EQ(log.count(" Request Range: ("), 2u);
    // One save for the unfinished download, one after the last statistics.
    EXPECT_EQ(d.taskInfoSaves() - savesBeforeStop, 2);
    std::string info = readFile(output() + ".xml");
    EXPECT_EQ(info.find("<TaskStatus>3</TaskStatus>"), std::string::npos);
    EXPECT_EQ(info.find("<TaskStatus>1</TaskStatus>"), std::string::npos);
}

TEST_F(DownloaderTest, FailedProbeAtSetUpLeavesAnEmptyTaskFile) {
    {
        CDownloader first(server.httpUrl("/f.bin"), output(), output() + ".xml", 3);
        ASSERT_EQ(first.downloadInit(false), ecSuccess);
        first.stop();
    }
    ASSERT_NE(readFile(output() + ".xml").find("<Task>"), std::string::npos);
    SleepRecordingClock clock;  // the probe's pauses between attempts pass at once
    CDownloader d(server.httpUrl("/f.bin?status=500"), output(), output() + ".xml", 3, clock);
    EXPECT_EQ(d.downloadInit(false), ecNoContentLength);
    d.stop();
    d.waitUntilStopped();
    EXPECT_EQ(log.count(" taskinfo file error"), 1u);  // the check gives 2: no length now
    std::string info = readFile(output() + ".xml");
    EXPECT_NE(info.find("<TaskInfo>"), std::string::npos);
    EXPECT_EQ(info.find("<Task>"), std::string::npos);  // the next run starts from byte 0
}

// The server's file shrinks between two runs: the task-info file no longer
// matches, fresh tasks start from byte 0 and the old file's tail is cut, so
// the output is exactly the new file.
TEST_F(DownloaderTest, ShorterFileLeavesNoStaleTail) {
    auto run = [this] {
        CDownloader d(server.httpUrl("/f.bin"), output(), output() + ".xml", 3);
        ASSERT_EQ(d.downloadInit(false), ecSuccess);
        d.start();
        d.waitUntilStopped();
    };
    run();
    ASSERT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
    writeRandomFile(files / "f.bin", 2 * 1048576 + 7, 11);
    run();
    EXPECT_EQ(log.count(" taskinfo file error"), 1u);
    EXPECT_EQ(readFile(output()).size(), 2u * 1048576 + 7);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

// The running download saves its task-info file once per ten per cent it
// has passed, one save per look, catching up after a jump.
TEST(SaveCadenceTest, OneSavePerTenPerCentPassed) {
    const struct {
        const char* name;
        std::vector<double> looks;
        int saves;
    } cases[] = {
        {"nothing yet", {0, 0, 0}, 0},
        {"the first bytes", {0, 0.01, 0.01}, 1},
        {"0 to 35 % in one step", {0, 35, 35, 35, 35, 35, 35}, 4},
        {"steady steps", {5, 10, 10, 15, 20, 25}, 3},
        {"exactly on a multiple does not pass it", {10, 10, 10}, 1},
        {"the whole download", std::vector<double>(20, 100.0), 10},
    };
    for (const auto& c : cases) {
        SaveCadence cadence;
        int saves = 0;
        for (double percent : c.looks)
            saves += cadence.due(percent) ? 1 : 0;
        EXPECT_EQ(saves, c.saves) << c.name;
        EXPECT_EQ(cadence.saves(), c.saves) << c.name;
    }
}

// Snapshots taken by hand on a clock the test moves: the speed since the
// last snapshot and the average over the accumulated download time, as texts.
TEST(DownloadInfoTest, SpeedTextsFollowTheSnapshots) {
    TempFolder work;
    SleepRecordingClock clock;
    CDownloader d("http://127.0.0.1:9/f.bin", work / "out.bin", work / "out.bin.xml", 1, clock);
    auto owned = std::make_unique<DownloadTask>();
    DownloadTask* task = owned.get();
    task->TaskId = 1;
    task->EndPos = 64 * 1048576;
    task->isLast = true;
    d.taskManager().addTask(std::move(owned));
    d.taskManager().ContentLength = task->EndPos;

    const struct {
        int64_t position;  // the task's next byte
        uint32_t elapsedMs;
        const char* speed;
        const char* averageSpeed;
        int64_t downloadTime;
    } steps[] = {
        {1048576, 1000, "1024K/S", "1023.43K/S", 1000},  // 1 MiB exactly is written in K
        {4194304, 1000, "3M/S", "1.99M/S", 2000},
        {4194304, 500, "0.00B/S", "1.59M/S", 2500},
        {4194304, 0, "0.00B/S", "1.59M/S", 2500},  // the clock has not moved: no snapshot
        {5767168, 1000, "1.5M/S", "1.57M/S", 3500},
    };
    for (const auto& s : steps) {
        task->DownloadedPos = s.position;
        clock.sleepMs(s.elapsedMs);
        d.updateDownloadInfo();
        const DownloadInfo info = d.info();
        EXPECT_EQ(info.speed, s.speed) << s.position << " after " << s.elapsedMs;
        EXPECT_EQ(info.averageSpeed, s.averageSpeed) << s.position << " after " << s.elapsedMs;
        EXPECT_EQ(info.downloadTime, s.downloadTime) << s.position << " after " << s.elapsedMs;
    }
    d.stop();
    d.waitUntilStopped();
}

// The download time goes into the task-info file and the next run on the
// same file continues from it, so the average covers every run.
TEST_F(DownloaderTest, DownloadTimeAccumulatesAcrossRuns) {
    {
        SleepRecordingClock clock;
        CDownloader first(server.httpUrl("/f.bin"), output(), output() + ".xml", 2, clock);
        ASSERT_EQ(first.downloadInit(false), ecSuccess);
        clock.sleepMs(700);
        first.updateDownloadInfo();
        EXPECT_EQ(first.info().downloadTime, 700);
        first.stop();
        first.waitUntilStopped();
    }
    EXPECT_NE(readFile(output() + ".xml").find("<DownloadTime>700</DownloadTime>"),
              std::string::npos);
    SleepRecordingClock clock;
    CDownloader second(server.httpUrl("/f.bin"), output(), output() + ".xml", 2, clock);
    ASSERT_EQ(second.downloadInit(false), ecSuccess);
    EXPECT_EQ(log.count(" Load tasks from file success!"), 1u);
    clock.sleepMs(300);
    second.updateDownloadInfo();
    EXPECT_EQ(second.info().downloadTime, 1000);
    second.stop();
    second.waitUntilStopped();
}

// A server that announces one byte more than its file holds: every byte it
// has arrives, but the last task can never be whole, so the download is not
// complete and its statistics hold exactly the bytes on disk.
TEST_F(DownloaderTest, OneByteShortIsNeverComplete) {
    CDownloader d(server.httpUrl("/f.bin?length=" + std::to_string(kLength + 1)), output(),
                  output() + ".xml", 3);
    ASSERT_EQ(d.downloadInit(false), ecSuccess);
    ASSERT_EQ(d.contentLength(), kLength + 1);
    d.start();
    // Every byte the server has, and the last task asked for again at least twice.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (d.state() == CDownloader::kRunning &&
           (readFile(output()) != readFile(files / "f.bin") ||
            d.info().requestTimes < d.taskCount() + 2) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.stop();
    d.waitUntilStopped();
    d.updateDownloadInfo();
    EXPECT_FALSE(d.complete());
    EXPECT_EQ(d.info().bytes, kLength);
    EXPECT_LT(d.info().percent, 100.0);
    EXPECT_EQ(fileMd5(output()), fileMd5(files / "f.bin"));
}

// A server that announces more than it has answers 416 to the tasks past its
// end for ever. Until the driver gives up, the workers ask again at a bounded
// pace instead of as fast as the loopback answers (thousands a second).
TEST_F(DownloaderTest, RefusedRangesAreAskedAgainAtABoundedPace) {
    constexpr int kWorkers = 10;  // one for every task, so the refused ones starve none
    CDownloader d(server.httpUrl("/f.bin?length=" + std::to_string(2 * kLength)), output(),
                  output() + ".xml", kWorkers);
    ASSERT_EQ(d.downloadInit(false), ecSuccess);
    d.start();
    const std::string served = readFile(files / "f.bin");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readFile(output()).substr(0, kLength) != served &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(readFile(output()).substr(0, kLength), served);
    const int64_t before = requestsSeen();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int64_t during = requestsSeen() - before;
    d.stop();
    d.waitUntilStopped();
    EXPECT_FALSE(d.complete());
    // Every attempt in that second wrote nothing, so each worker paused after it.
    const int64_t pausesPerSecond = 1000 / CDownloadThread::kFailedAttemptPause.count();
    EXPECT_GT(during, 0);
    EXPECT_LE(during, kWorkers * pausesPerSecond + 10);
}
