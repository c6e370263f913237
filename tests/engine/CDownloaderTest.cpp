// The downloader's control thread: set-up results, stopping, statistics.
#include "src/CDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"

using engine_test::fileMd5;
using engine_test::LogCapture;
using engine_test::readFile;
using engine_test::SleepRecordingClock;
using engine_test::writeRandomFile;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::TempFolder;

namespace {

constexpr int64_t kLength = 4 * 1048576 + 9;

class DownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeRandomFile(files / "f.bin", kLength);
        ASSERT_TRUE(server.ready());
    }
    std::string output() const { return work / "out.bin"; }
    int64_t requestsSeen() const {
        int64_t requests = 0, bytes = 0;
        EXPECT_TRUE(server.stats(requests, bytes));
        return requests;
    }

    TempFolder files;
    TempFolder work;
    MakerServerProcess server{MakerServerOptions{files.path(), false, {}}};
    LogCapture log{work / "run.log"};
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
    EXPECT_EQ(again.info().bytes, kLength + 1);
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
