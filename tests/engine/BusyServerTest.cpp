// A busy server that answers 503 to a third of its requests, length probe
// included: downloads still complete and verify, run after run.
#include <gtest/gtest.h>

#include <string>

#include "src/DownLoadImpl.h"
#include "src/support/CUserLog.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"

using engine_test::fileMd5;
using engine_test::LogCapture;
using engine_test::ScaledClock;
using engine_test::writeRandomFile;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::TempFolder;

// The server's picks follow its seed and each target's request count, so the
// series repeats exactly. The probe gives up only when one run meets three
// 503s in a row on its header request (1 in 27 at a third).
TEST(BusyServerTest, DownloadsVerifyUnderAThirdOf503s) {
    constexpr int kRuns = 20;
    TempFolder files;
    TempFolder work;
    writeRandomFile(files / "f.bin", 3 * 1048576 + 17, 21);
    const std::string md5 = fileMd5(files / "f.bin");
    MakerServerProcess server(MakerServerOptions{files.path(), false, {"--seed", "13"}});
    ASSERT_TRUE(server.ready());
    LogCapture log{work / "run.log"};
    // The probe's 1 s and 2 s pauses take 200 and 400 ms; the 30 s without
    // progress that ends a download are still 6 s, more than a busy machine stalls.
    ScaledClock fast(5);

    int verified = 0;
    for (int run = 0; run < kRuns; ++run) {
        CUserLog events;
        DownloadDriverHooks hooks;
        hooks.userLog = &events;
        hooks.clock = &fast;
        hooks.isOnline = [](const std::string&) { return true; };
        std::string output = work / ("setup-" + std::to_string(run) + ".bin");
        int result = CDownLoadImpl().SuperDownloadFile(server.httpUrl("/f.bin?statusshare=503:33"),
                                                       output, md5, hooks);
        EXPECT_EQ(result, CDownLoadImpl::kComplete) << "run " << run;
        if (result == CDownLoadImpl::kComplete && fileMd5(output) == md5)
            ++verified;
    }
    EXPECT_EQ(verified, kRuns);
    // The share did reach the probe: some header requests were asked again.
    EXPECT_GT(log.count(" Header request attempt "), 0u);
}
