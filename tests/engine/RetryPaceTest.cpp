// How often a worker asks again for a range the server keeps refusing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "src/CDownloadThread.h"
#include "src/CDownloader.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ServedFileFixture.h"

using engine_test::readFile;

namespace {

constexpr int64_t kLength = 4 * 1048576 + 9;

class RetryPaceTest : public engine_test::ServedFileFixture {
  protected:
    RetryPaceTest() : ServedFileFixture(kLength, /*https=*/false) {}
    std::string output() const { return work / "out.bin"; }
};

}  // namespace

// A server that announces more than it has answers 416 to the tasks past its
// end for ever. Until the driver gives up, the workers ask again at a bounded
// pace instead of as fast as the loopback answers (thousands a second).
TEST_F(RetryPaceTest, RefusedRangesAreAskedAgainAtABoundedPace) {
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
