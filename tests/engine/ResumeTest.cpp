// Resuming after the process was killed, and serving through nginx (HTTP/1.1
// and HTTP/2 over TLS). copperleaf-fetch runs as a real process.
#include <gtest/gtest.h>
#include <signal.h>
#include <tinyxml2.h>

#include <filesystem>
#include <sstream>

#include "src/DownLoadImpl.h"
#include "src/support/CUserLog.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/fixtures/NginxProcess.h"

using engine_test::fileMd5;
using engine_test::writeRandomFile;
using testing_support::ChildProcess;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::NginxOptions;
using testing_support::NginxProcess;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

namespace {

// Not a whole number of MiB, so the end of the file is a partial piece.
constexpr int64_t kSize = 12 * 1048576 + 321;

// Bytes of the file the task-info file records as on disk (0 when unreadable).
int64_t savedBytes(const std::string& infoPath) {
    // A missing or half-written file fails to load and gives 0, so the polling loop in
    // fetchAndKill simply keeps waiting.
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(infoPath.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return 0;
    int64_t sum = 0;
    for (auto* t = doc.RootElement()->FirstChildElement("Task"); t;
         t = t->NextSiblingElement("Task")) {
        int64_t start = 0, done = 0;
        t->FirstChildElement("StartPos")->QueryInt64Text(&start);
        t->FirstChildElement("DownloadedPos")->QueryInt64Text(&done);
        // Each Task contributes the bytes between its start and how far it got; for example, start
        // 0 with progress 4000 adds 4000.
        sum += done - start;
    }
    return sum;
}

// Starts copperleaf-fetch, kills it with SIGKILL once the task-info file
// records at least a quarter of the file, and returns what it recorded.
int64_t fetchAndKill(const std::string& url, const std::string& output, TempFolder& work) {
    ChildProcess fetch({COPPERLEAF_FETCH_PATH, url, output}, {}, work / "first.log");
    // Polls every 10 ms for at most 3000 rounds, about 30 s, and stops as soon as a quarter of the
    // file is recorded.
    for (int i = 0; i < 3000 && savedBytes(output + ".xml") < kSize / 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // SIGKILL gives the process no chance to clean up, so the second run must work from whatever
    // the task-info file holds at that moment.
    fetch.kill(SIGKILL);
    EXPECT_EQ(fetch.wait(std::chrono::seconds(10)), 128 + SIGKILL);
    // The file is read again after the process has died, because it may have moved on between the
    // last poll and the kill.
    return savedBytes(output + ".xml");
}

int runFetch(const std::string& url, const std::string& output, const std::string& md5,
             TempFolder& work) {
    // This time the expected digest is passed as well, and the test expects exit status 0 for the
    // finished run.
    ChildProcess fetch({COPPERLEAF_FETCH_PATH, url, output, md5}, {}, work / "second.log");
    return fetch.wait(std::chrono::seconds(120));
}

// Counts the body bytes logged from line `fromLine` onward; a line that doesn't parse as method,
// target, version, status and bytes adds nothing.
int64_t sumBodyBytes(const std::string& accessLog, size_t fromLine) {
    std::istringstream in(accessLog);
    std::string line;
    int64_t sum = 0;
    for (size_t n = 0; std::getline(in, line); ++n) {
        std::istringstream fields(line);
        std::string method, target, version;
        int status = 0;
        int64_t bytes = 0;
        if (n >= fromLine && fields >> method >> target >> version >> status >> bytes)
            sum += bytes;
    }
    return sum;
}

size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(ResumeTest, KilledDownloadResumesWithoutFetchingItsBytesAgain) {
    TempFolder files;
    TempFolder work;
    writeRandomFile(files / "f.bin", kSize, 3);
    MakerServerProcess server(MakerServerOptions{files.path(), false, {}});
    ASSERT_TRUE(server.ready());
    // The rate limit slows the transfer enough for the kill to land partway through.
    std::string url = server.httpUrl("/f.bin?rate=500000");
    std::string output = work / "setup.bin";

    int64_t saved = fetchAndKill(url, output, work);
    ASSERT_GE(saved, kSize / 4);
    ASSERT_LT(saved, kSize);
    int64_t requests = 0, sentBefore = 0, sentAfter = 0;
    // The byte count is taken after the kill, so sentAfter - sentBefore covers the second run
    // alone.
    ASSERT_TRUE(server.stats(requests, sentBefore));

    EXPECT_EQ(runFetch(url, output, fileMd5(files / "f.bin"), work), 0);
    ASSERT_TRUE(server.stats(requests, sentAfter));
    EXPECT_EQ(fileMd5(output), fileMd5(files / "f.bin"));
    // The second run may send at most the missing part: with 4 MiB saved, no more than kSize - 4
    // MiB bytes.
    EXPECT_LE(sentAfter - sentBefore, kSize - saved);
}

TEST(ResumeTest, ResumesAgainstNginx) {
    if (!NginxProcess::available())
        GTEST_SKIP() << "nginx is not installed";
    TempFolder files;
    TempFolder work;
    TempFolder state;
    writeRandomFile(files / "f.bin", kSize, 4);
    NginxProcess nginx(NginxOptions{files.path(), state.path(), false, "400k"});
    ASSERT_TRUE(nginx.ready());
    std::string output = work / "setup.bin";

    int64_t saved = fetchAndKill(nginx.httpUrl("/f.bin"), output, work);
    ASSERT_GE(saved, kSize / 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // killed requests get logged
    // The lines logged so far belong to the first run; the sum below counts only the lines after
    // them.
    size_t firstRunLines = lineCount(nginx.accessLog());

    EXPECT_EQ(runFetch(nginx.httpUrl("/f.bin"), output, fileMd5(files / "f.bin"), work), 0);
    EXPECT_EQ(fileMd5(output), fileMd5(files / "f.bin"));
    EXPECT_LE(sumBodyBytes(nginx.accessLog(), firstRunLines), kSize - saved);
}

// HTTP/2 by ALPN over TLS: header names arrive in lower case.
TEST(Http2Test, DownloadsOverHttp2FromNginx) {
    if (!NginxProcess::available())
        GTEST_SKIP() << "nginx is not installed";
    TempFolder files;
    TempFolder work;
    TempFolder state;
    writeRandomFile(files / "f.bin", 5 * 1048576 + 17, 5);
    NginxProcess nginx(NginxOptions{files.path(), state.path(), true, ""});
    ASSERT_TRUE(nginx.ready());
    // Points the TLS check at the test authority's file, so nginx's certificate is accepted.
    ScopedEnv ca("COPPERLEAF_CA_FILE", MakerServerProcess::caFile());
    CUserLog events;
    DownloadDriverHooks hooks;
    hooks.userLog = &events;
    std::string output = work / "setup.bin";
    EXPECT_EQ(CDownLoadImpl().SuperDownloadFile(nginx.httpsUrl("/f.bin"), output, "", hooks),
              CDownLoadImpl::kComplete);
    EXPECT_EQ(fileMd5(output), fileMd5(files / "f.bin"));
    std::string log = nginx.accessLog();
    // The log must show a HEAD followed by a ranged GET answered with 206, both over HTTP/2.0.
    EXPECT_NE(log.find("HEAD /f.bin HTTP/2.0 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /f.bin HTTP/2.0 206"), std::string::npos) << log;
}
