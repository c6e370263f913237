// The installer's start-up takes its configuration from the server when it
// answers over verified https, and from the embedded file after three
// unanswered or refused queries.
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/TextFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/XDisplay.h"
#include "tests/weblog/WebLogServer.h"

namespace {

using testing_support::readLines;
using testing_support::readText;

const char kRunLog[] = "/Copperleaf Phone Salvage/CopperleafPhoneSalvage_setup8.3.0.0.exe.log";

bool anyEndsWith(const std::vector<std::string>& all, const std::string& tail) {
    return std::any_of(all.begin(), all.end(), [&tail](const std::string& line) {
        return line.size() >= tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    });
}

// Runs the installer (with the debug console) with its folders in `temp` and the log server at
// `logServer`, on a private X server (its window set-up loads the
// configuration), and ends it once the configuration is in the run log.
// Returns the exit status of the wrapper (0 when the record was written).
int runInstaller(const testing_support::TempFolder& temp, const std::string& logServer) {
    const std::string runLog = temp.path() + kRunLog;
    const std::string script =
        "\"$0\" debug & pid=$!; for i in $(seq 600); do grep -q 'SHA256 String' \"$1\" 2>/dev/null "
        "&& break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done; kill $pid 2>/dev/null; "
        "wait $pid; grep -q 'SHA256 String' \"$1\"";
    const testing_support::XvfbServer xvfb;
    if (xvfb.display().empty())
        return -1;
    testing_support::ChildProcess installer(
        {"/bin/sh", "-c", script, COPPERLEAF_SETUP_PATH, runLog},
        {"DISPLAY=" + xvfb.display(), "TMPDIR=" + temp.path(), "COPPERLEAF_STATE_DIR=" + (temp / "state"),
         "COPPERLEAF_LOG_SERVER_URL=" + logServer,
         "COPPERLEAF_CA_FILE=" + testing_support::MakerServerProcess::caFile(),
         "COPPERLEAF_SOFTWARE_LOG_URL=http://127.0.0.1:1/closed",
         "COPPERLEAF_GEOLOCATION_URL=http://127.0.0.1:1/closed",
         "COPPERLEAF_COLLECTOR_URL=http://127.0.0.1:1/closed"},
        temp / "stdout.txt");
    const int status = installer.wait(std::chrono::seconds(90));
    if (status != 0)
        ADD_FAILURE() << "the installer's console:\n" << readText(temp / "stdout.txt");
    return status;
}

TEST(StartupQueryTest, TheServersAnswerIsUsedWhenItComesOverVerifiedHttps) {
    testing_support::TempFolder temp;
    testing_support::MakerServerProcess server({temp.path(), true, {}});
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(runInstaller(temp, server.httpsUrl("")), 0);

    const std::vector<std::string> log = readLines(temp.path() + kRunLog);
    EXPECT_TRUE(anyEndsWith(log, " Configure Load From XML! "));
    EXPECT_TRUE(anyEndsWith(
        log, " [Remote Path]: " + server.httpsUrl("/downloads/CopperleafPhoneSalvage_setup.exe")));
    EXPECT_EQ(readLines(temp / "BW_GetDownloaderInfo.log").size(), 2u);
}

// A plain answer could come from anyone on the path: it is refused at each of
// the three queries and the embedded configuration, whose digests are built
// in, serves.
TEST(StartupQueryTest, APlainAnswerIsRefusedAndTheEmbeddedFileServes) {
    testing_support::TempFolder temp;
    testing_support::WebLogServer server;
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(runInstaller(temp, server.url("")), 0);

    // The queries run before the run log is set up: their lines reach the
    // debug console only.
    const std::vector<std::string> console = readLines(temp / "stdout.txt");
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& line) {
                                return line.find(
                                           " Configure answer refused: it did not come over "
                                           "verified https") != std::string::npos;
                            }),
              3);
    const std::vector<std::string> log = readLines(temp.path() + kRunLog);
    EXPECT_TRUE(anyEndsWith(log, " Configure Load From File! "));
    EXPECT_FALSE(anyEndsWith(
        log, " [Remote Path]: " + server.url("/downloads/CopperleafPhoneSalvage_setup.exe")));
    EXPECT_EQ(server.requests("/QueryDownloader").size(), 3u) << "three answered queries";
}

TEST(StartupQueryTest, TheEmbeddedFileServesAfterThreeUnansweredQueries) {
    testing_support::TempFolder temp;
    testing_support::WebLogServer server;
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(runInstaller(temp, server.url("/fault/404")), 0);

    const std::vector<std::string> log = readLines(temp.path() + kRunLog);
    EXPECT_TRUE(anyEndsWith(log, " Configure Load From File! "));
    const std::vector<std::string> trace = readLines(temp / "BW_GetDownloaderInfo.log");
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[5], "GetDownloaderInfo from server -- -1");
    EXPECT_EQ(server.requests("/QueryDownloader").size(), 9u) << "three queries of three GETs";
}

}  // namespace
