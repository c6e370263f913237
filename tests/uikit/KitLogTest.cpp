// The kit's diagnostics reach the sink the application sets, from any
// thread, and go back to standard error when it is cleared.
#include "uikit/KitLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/uikit/KitFixture.h"

namespace {

using uikit::LogLevel;

// The sink can be called from several threads at once, so the lines are only touched under the
// lock.
struct Collected {
    std::mutex lock;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

class KitLogTest : public uikit_testing::KitFixture {
  protected:
    // Each test installs its own collecting sink. TearDown clears it so later code logs to
    // standard error again.
    void SetUp() override {
        uikit::setLogSink([this](LogLevel level, const std::string& line) {
            std::lock_guard<std::mutex> guard(collected.lock);
            collected.lines.emplace_back(level, line);
        });
    }
    void TearDown() override { uikit::setLogSink(nullptr); }

    Collected collected;
};

}  // namespace

// A missing include is reported once, at Info level, and the line arrives with its leading space
// intact.
TEST_F(KitLogTest, AMissingIncludeIsReportedToTheApplicationsSink) {
    makeWindow(R"(<Window size="100,100"><Include source="missing.xml"/>
        <VerticalLayout name="root"/></Window>)");
    ASSERT_EQ(collected.lines.size(), 1u);
    EXPECT_EQ(collected.lines[0].first, LogLevel::Info);
    EXPECT_EQ(collected.lines[0].second, " uikit: include not found: missing.xml");
}

// Four threads each log 50 lines, 200 in all. Every line must start with " thread " and contain "
// line ", which shows each streamed statement reaches the sink as one whole line rather than
// interleaved pieces.
TEST_F(KitLogTest, LinesFromSeveralThreadsArriveWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                uikit::logError() << " thread " << t << " line " << i;
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_EQ(collected.lines.size(), 200u);
    for (const auto& [level, line] : collected.lines) {
        EXPECT_EQ(level, LogLevel::Error);
        EXPECT_EQ(line.rfind(" thread ", 0), 0u) << line;
        EXPECT_NE(line.find(" line "), std::string::npos) << line;
    }
}

// With no sink, the line goes to standard error prefixed with the level name and ending in a
// newline, and nothing reaches the collector.
TEST_F(KitLogTest, WithoutASinkLinesGoToStandardError) {
    uikit::setLogSink(nullptr);
    testing::internal::CaptureStderr();
    uikit::logInfo() << " uikit: a line " << 42;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INFO uikit: a line 42\n");
    EXPECT_TRUE(collected.lines.empty());
}
