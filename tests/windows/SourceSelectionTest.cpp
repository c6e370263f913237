// Choosing the download address against a real server: the trial over the
// candidates, the address scraped from the download page, the counter that
// keeps delivery-network addresses out, and the shared download folder.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "src/CConfigure.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/windows/MainWndFixture.h"
#include "tests/windows/WorkflowHarness.h"
#include "uikit/Progress.h"

namespace {

using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;

// Ten times real time: the trial's eight one-second looks take 0.8 s, long
// enough for a loopback server to answer on a busy machine.
constexpr uint32_t kSpeedUp = 10;
// Name of the uninstall value that holds the delivery-network failure counter. The first test
// reads and writes it directly; the trial test seeds it with "4" or "0" to switch the ban on or
// off.
constexpr const char* kCounter = "RequestTooMuchTimes";

// Serves two 3 MiB random files from temp/served, one at the root and one under cdn/, through a
// maker server. The window gets this fixture's scaled clock through services.
class SourceSelectionTest : public windows_testing::MainWndFixture {
  protected:
    // services.clock is set here, before open() calls createWindow, because the window borrows the
    // clock when it is made.
    SourceSelectionTest() {
        std::filesystem::create_directories(served + "/cdn");
        // 3 << 20 is 3,145,728 bytes, so a download is longer than one short read.
        engine_test::writeRandomFile(served + "/good.bin", 3 << 20);
        engine_test::writeRandomFile(served + "/cdn/good.bin", 3 << 20, 9);
        services.clock = &clock;
        MakerServerOptions options;
        options.root = served;
        server = std::make_unique<MakerServerProcess>(options);
    }

    // The window borrows this fixture's clock, launcher and opener.
    ~SourceSelectionTest() override { window.reset(); }

    // The server must be up before the window exists. The log capture starts only after
    // createWindow, so log counts cover only what the test itself drives.
    InstallUIMainWnd& open() {
        EXPECT_TRUE(server->ready());
        InstallUIMainWnd& w = createWindow();
        log = std::make_unique<engine_test::LogCapture>(temp / "run.log");
        return w;
    }

    // Path of the product's uninstall key, built from the configured Software_name. The first test
    // deletes the counter under it to reach the "no value" case.
    std::string counterKey() {
        return "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
               window->configuration()->Software_name;
    }

    // Gives -1 when no "install_progress" control exists, so a missing bar never equals an
    // expected value.
    int progressValue() {
        auto* bar = window->find<uikit::Progress>("install_progress");
        return bar ? bar->value() : -1;
    }

    const std::string served = temp / "served";
    engine_test::ScaledClock clock{kSpeedUp};
    std::unique_ptr<MakerServerProcess> server;
    std::unique_ptr<engine_test::LogCapture> log;
};

// Each row seeds the counter, checks the ban and then checks the stored value after one increment.
// Missing, "0", "-2" and "abc" all count as nothing and become "1". "4", "9" and "42" forbid the
// delivery network. Both "9" and "42" become ":", which the next row reads as not forbidden and
// restarts at "1".
TEST_F(SourceSelectionTest, TheDeliveryNetworkCounterCountsFailuresAndWrapsAfterNine) {
    InstallUIMainWnd& w = open();
    struct Case {
        const char* stored;  // null: no value
        bool forbidden;
        const char* next;
    };
    const Case cases[] = {
        {nullptr, false, "1"}, {"0", false, "1"}, {"-2", false, "1"}, {"abc", false, "1"},
        {"1", false, "2"},     {"3", false, "4"}, {"4", true, "5"},   {"9", true, ":"},
        {":", false, "1"},     {"42", true, ":"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            ASSERT_TRUE(w.WriteUninstallValue(kCounter, c.stored));
        else
            registry->deleteValue(counterKey(), kCounter);
        EXPECT_EQ(w.isForbidCDN(), c.forbidden) << (c.stored ? c.stored : "(none)");
        EXPECT_TRUE(w.addRequestTooMuchTimes());
        std::string value;
        ASSERT_TRUE(w.ReadUninstallValue(kCounter, value));
        EXPECT_EQ(value, c.next) << (c.stored ? c.stored : "(none)");
    }
}

// An empty page address and a page that cannot be reached both give "". The first single-quoted
// data-dl-url value wins, as "twice.html" shows. A missing attribute, an empty value, an unclosed
// quote, an unreachable port, and ftp or file addresses all give "".
TEST_F(SourceSelectionTest, ThePageAddressIsUsedOnlyWhenItIsAReachableWebAddress) {
    InstallUIMainWnd& w = open();
    const std::string good = server->httpUrl("/good.bin");
    // Writes the page body into the served root and returns its http address. The server serves
    // from that folder, so the new file can be fetched at once.
    const auto page = [&](const std::string& name, const std::string& body) {
        std::ofstream(served + "/" + name) << body;
        return server->httpUrl("/" + name);
    };
    struct Case {
        std::string pageUrl;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {page("with.html", "<a class=x data-dl-url='" + good + "'>get</a>"), good},
        {page("twice.html", "data-dl-url='" + good + "' data-dl-url='" + good + "?2'"), good},
        {page("none.html", "<a href='" + good + "'>get</a>"), ""},
        {page("empty.html", "<a data-dl-url=''>get</a>"), ""},
        {page("open.html", "<a data-dl-url='" + good), ""},
        {page("unreachable.html", "<a data-dl-url='http://127.0.0.1:1/setup.exe'>"), ""},
        {page("ftp.html", "<a data-dl-url='ftp://127.0.0.1/setup.exe'>"), ""},
        {page("file.html", "<a data-dl-url='file:///etc/passwd'>"), ""},
        {"http://127.0.0.1:1/page.html", ""},
    };
    for (const Case& c : cases) {
        // Rows share the live configuration; each row overwrites Cnet_download_url before asking.
        w.configuration()->Cnet_download_url = c.pageUrl;
        EXPECT_EQ(w.getPageDownloadUrl(), c.expected) << c.pageUrl;
    }
}

// The "UrlUsed" event label is the 1-based place of the chosen candidate: {missing, good} gives
// "2". With the ban on, a cdn address is skipped, so {cdn, good} picks good at place 2 and {cdn}
// alone picks nothing.
TEST_F(SourceSelectionTest, TheTrialPicksTheCandidateThatDeliveredMostAndFillsItsShare) {
    InstallUIMainWnd& w = open();
    const std::string good = server->httpUrl("/good.bin");
    const std::string missing = server->httpUrl("/missing.bin");
    const std::string cdn = server->httpUrl("/cdn/good.bin");
    // Headers at once, the body only after the trial has ended.
    const std::string stalled = server->httpUrl("/good.bin?stall=3");
    struct Case {
        std::vector<std::string> candidates;
        bool forbidCdn;
        std::string chosen;  // empty: none works
        std::string urlUsed;
        int bar;
        std::string label;
    };
    const Case cases[] = {
        {{good}, false, good, "1", 10, "10%"},
        {{missing, good}, false, good, "2", 10, "10%"},
        {{stalled, good}, false, good, "2", 10, "10%"},
        {{cdn, good}, true, good, "2", 10, "10%"},
        {{good, cdn}, true, good, "1", 5, "5%"},
        {{missing, good, cdn}, true, good, "2", 6, "7%"},
        {{cdn}, false, cdn, "1", 10, "10%"},
        {{}, false, "", "", -1, ""},
        {{missing}, false, "", "", -1, ""},
        {{stalled}, false, "", "", -1, ""},
        {{cdn}, true, "", "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.candidates) + (c.forbidCdn ? " forbid" : ""));
        // "4" is a forbidding value and "0" is not, as the first test's table shows.
        ASSERT_TRUE(w.WriteUninstallValue(kCounter, c.forbidCdn ? "4" : "0"));
        // Clearing events and resetting the bar makes each row's UrlUsed events and bar come only
        // from that row.
        clearEvents();
        w.ShowProgress(0);
        testing_support::WorkflowRunner runner(host, w);
        std::string chosen = "(not run)";
        // The trial runs on the runner's worker thread while this thread serves the UI posts.
        // "(not run)" stays if the work never ran.
        runner.run([&] { chosen = w.checkRemotePath(c.candidates); });
        EXPECT_EQ(chosen, c.chosen);
        std::vector<std::string> used;
        for (const UsageEvent& e : events())
            if (e.action == "UrlUsed")
                used.push_back(e.label);
        if (c.chosen.empty()) {
            EXPECT_TRUE(used.empty());
            // A failed trial shows one message box of kind 8. Answering it ends the process with
            // code 0, which the runner records instead of exiting.
            EXPECT_EQ(runner.messageKinds, std::vector<int>{8});
            EXPECT_EQ(runner.processEnds, std::vector<int>{0});
        } else {
            EXPECT_EQ(used, std::vector<std::string>{c.urlUsed});
            EXPECT_TRUE(runner.messageKinds.empty());
            EXPECT_EQ(progressValue(), c.bar);
            EXPECT_EQ(textOf("install_label"), c.label);
        }
        // The scratch files are gone after every candidate.
        std::string folder;
        ASSERT_TRUE(w.GetDownloadFolder(folder));
        EXPECT_FALSE(std::filesystem::exists(folder + "/temp"));
        EXPECT_FALSE(std::filesystem::exists(folder + "/temp.xml"));
    }
    // The counts cover all rows, since the log started in open(). "fail: -1" comes from the four
    // rows that choose nothing, and "isForbidCDN: 1" comes from the four rows seeded with "4".
    EXPECT_EQ(log->count(" checkRemotePath fail: -1"), 4u);
    EXPECT_EQ(log->count(" isForbidCDN: 1"), 4u);
    EXPECT_EQ(log->count(" UrlUsed 1 " + good), 4u);
}

// The folder is tempFolder/Software_name, a real directory with mode 0700. A regular file or a
// directory link in its place makes GetDownloadFolder return false.
TEST_F(SourceSelectionTest, TheDownloadFolderIsThePrivateProductFolderInTheTemporaryFolder) {
    InstallUIMainWnd& w = open();
    const std::string expected = tempFolder + "/" + w.configuration()->Software_name;
    std::string folder;
    ASSERT_TRUE(w.GetDownloadFolder(folder));
    EXPECT_EQ(folder, expected);
    struct stat info;
    // lstat rather than stat, so a link would show as a link and not as its target.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A file (or a link) in its place is refused.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    std::string refused = "unchanged";
    EXPECT_FALSE(w.GetDownloadFolder(refused));
    // On refusal the output string is left as it was.
    EXPECT_EQ(refused, "unchanged");
    std::filesystem::remove(folder);
    std::filesystem::create_directory_symlink(temp / "programs", folder);
    EXPECT_FALSE(w.GetDownloadFolder(refused));
}

}  // namespace
