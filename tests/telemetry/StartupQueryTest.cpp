// The installer's start-up takes its configuration from the server when it
// answers, and from the embedded file after three unanswered queries.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/TextFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/weblog/WebLogServer.h"

namespace {

using testing_support::readLines;

const char kRunLog[] = "/Copperleaf Phone Salvage/CopperleafPhoneSalvage_setup8.3.0.0.exe.log";

bool anyEndsWith(const std::vector<std::string>& all, const std::string& tail) {
    return std::any_of(all.begin(), all.end(), [&tail](const std::string& line) {
        return line.size() >= tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    });
}

// Runs the installer with its folders in `temp` and the log server at `logServer`.
int runInstaller(const testing_support::TempFolder& temp, const std::string& logServer) {
    testing_support::ChildProcess installer(
        {COPPERLEAF_SETUP_PATH},
        {"TMPDIR=" + temp.path(), "COPPERLEAF_STATE_DIR=" + (temp / "state"),
         "COPPERLEAF_LOG_SERVER_URL=" + logServer,
         "COPPERLEAF_SOFTWARE_LOG_URL=http://127.0.0.1:1/closed",
         "COPPERLEAF_GEOLOCATION_URL=http://127.0.0.1:1/closed",
         "COPPERLEAF_COLLECTOR_URL=http://127.0.0.1:1/closed"},
        temp / "stdout.txt");
    return installer.wait(std::chrono::seconds(60));
}

TEST(StartupQueryTest, TheServersAnswerIsUsedWhenItComes) {
    testing_support::TempFolder temp;
    testing_support::WebLogServer server;
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(runInstaller(temp, server.url("")), 0);

    const std::vector<std::string> log = readLines(temp.path() + kRunLog);
    EXPECT_TRUE(anyEndsWith(log, " Configure Load From XML! "));
    EXPECT_TRUE(anyEndsWith(
        log, " [Remote Path]: " + server.url("/downloads/CopperleafPhoneSalvage_setup.exe")));
    EXPECT_EQ(readLines(temp / "BW_GetDownloaderInfo.log").size(), 2u);
    EXPECT_EQ(server.requests("/QueryDownloader").size(), 1u);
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
