// The library log file. Its path is built once per process, so this test has
// a process of its own.
#include "weblog/LibraryLog.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

TEST(LibraryLogTest, MessagesGoToTheLogsFolderOnlyWhenItExists) {
    testing_support::TempFolder state;
    testing_support::ScopedEnv moved("COPPERLEAF_STATE_DIR", state.path());
    ASSERT_EQ(weblog::libraryLogPath(), state / "Logs/.log");

    weblog::LogToFile("dropped %d\n", 1);
    EXPECT_FALSE(std::ifstream(state / "Logs/.log").good()) << "the folder is never created";

    ASSERT_EQ(::mkdir((state / "Logs").c_str(), 0700), 0);
    weblog::LogToFile("Failed to perform request [%d]\n", 7);
    std::ifstream log(state / "Logs/.log");
    std::string line;
    std::getline(log, line);
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\[\d{4}/[1-9]\d?/[1-9]\d?-\d{1,2}:\d{1,2}:\d{1,2}\] )"
                                          R"(Failed to perform request \[7\])")))
        << line;
}

}  // namespace
