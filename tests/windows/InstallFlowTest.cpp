// The install workflow on the real main window against a real server
// (maker-server) and a real product installer (a shell script that records
// its arguments), with a clock that runs 20 times faster than real time.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/UrlOpener.h"
#include "src/CConfigure.h"
#include "src/Common/InstallerCommandLine.h"
#include "tests/TextFile.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/windows/MainWndFixture.h"
#include "tests/windows/WorkflowHarness.h"
#include "uikit/Control.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::readLines;

// Ten times real time: the trial's eight one-second looks take 0.8 s, long
// enough for a loopback server to answer on a busy machine.
constexpr uint32_t kSpeedUp = 10;
constexpr size_t kInstallerSize = (2 << 20) + 1000;  // three 1 MiB tasks
constexpr const char* kFailedText = "Install failed, please install again!";
constexpr const char* kUninstall = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// True when `wanted` appears in `all` in this order (other items may come between).
bool inOrder(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    auto at = all.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, all.end(), w);
        if (at == all.end())
            return false;
        ++at;
    }
    return true;
}

class InstallFlowTest : public windows_testing::MainWndFixture {
  protected:
    InstallFlowTest() {
        fs::create_directories(served + "/cdn");
        useInstaller(0);
        std::ofstream(temp / "opener")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
        ::chmod((temp / "opener").c_str(), 0755);
        opener = platform::makeUrlOpener(temp / "opener");
        services.clock = &clock;
        services.launcher = &launcher;
        services.urlOpener = opener.get();
        MakerServerOptions options;
        options.root = served;
        server = std::make_unique<MakerServerProcess>(options);
    }

    // The product installer served at /setup.exe and /cdn/setup.exe: it
    // records its arguments, then sleeps `seconds` (real time).
    void useInstaller(int seconds) {
        script = testing_support::productInstallerScript(record, seconds, kInstallerSize);
        testing_support::writeFile(served + "/setup.exe", script);
        testing_support::writeFile(served + "/cdn/setup.exe", script);
    }

    // The window with a configuration from the server: one address, the
    // installer's digest, the installation folder chosen.
    // The window borrows this fixture's clock, launcher and opener.
    ~InstallFlowTest() override { window.reset(); }

    InstallUIMainWnd& open() {
        EXPECT_TRUE(server->ready());
        log.reset();
        InstallUIMainWnd& w = createWindow();
        log = std::make_unique<engine_test::LogCapture>(temp / "run.log");
        CConfigure& c = config();
        c.loadSource = CConfigure::kFromServer;
        c.Md5 = engine_test::md5Hex(script);
        c.Sha256 = engine_test::sha256Hex(script);
        c.Md5_extra.clear();
        c.Cnet_download_url.clear();
        useAddresses({server->httpUrl("/setup.exe")});
        w.prepareWorkflow(installFolder);
        return w;
    }

    CConfigure& config() { return *window->configuration(); }

    void useAddresses(const std::vector<std::string>& urls) {
        config().Download_url = urls[0];
        config().Extra_download_url = urls.size() > 1 ? urls[1] : "";
        config().downloadUrls = urls;
    }

    void runWorkflow() {
        fs::remove(record);
        clearEvents();
        runner.reset();  // its process ender goes before the next one's comes
        runner = std::make_unique<testing_support::WorkflowRunner>(host, *window);
        runner->run([this] { InstallUIMainWnd::InstallThreadFunc(window.get()); });
    }

    std::string downloadFolder() { return tempFolder + "/" + config().Software_name; }
    std::string installerPath() { return downloadFolder() + "/" + window->GetInstallerFileName(); }

    std::vector<std::string> eventsAs(const std::string& action) {
        std::vector<std::string> labels;
        for (const UsageEvent& e : events())
            if (e.action == action)
                labels.push_back(e.label);
        return labels;
    }

    int progressValue() { return window->find<uikit::Progress>("install_progress")->value(); }

    // The window on its finish page with the workflow ended.
    void expectFinishPage(bool failed) {
        EXPECT_EQ(window->find<uikit::TabLayout>("main_tablayout")->currentIndex(), 0);
        EXPECT_EQ(window->closeState(), InstallUIMainWnd::kInstallEnded);
        EXPECT_EQ(window->findControl("start_app")->isEnabled(), !failed);
        if (failed)
            EXPECT_EQ(textOf("finish_label"), kFailedText);
        else
            EXPECT_NE(textOf("finish_label"), kFailedText);
    }

    const std::string served = temp / "served";
    const std::string record = temp / "installer-arguments";
    const std::string opened = temp / "opened";
    const std::string installFolder = programFiles + "/Copperleaf Salvage";
    std::string script;
    engine_test::ScaledClock clock{kSpeedUp};
    testing_support::FastLauncher launcher{kSpeedUp};
    std::unique_ptr<platform::UrlOpener> opener;
    std::unique_ptr<MakerServerProcess> server;
    std::unique_ptr<engine_test::LogCapture> log;
    std::unique_ptr<testing_support::WorkflowRunner> runner;
};

TEST(InstallerCommandLineTest, BothFormsAsTheInstallersReadThem) {
    struct Case {
        InstallerCommandLineInput input;
        std::string line;
    };
    const Case cases[] = {
        {{true, "/opt/Copperleaf Salvage", "en", "/home/u/.cache/P_Setup_20261216171500.log"},
         " /VERYSILENT /SP- /NORESTART /DIR=\"/opt/Copperleaf Salvage/\" /LANG=en"
         " /LOG=\"/home/u/.cache/P_Setup_20261216171500.log\""},
        {{true, "/opt/Copperleaf", "zhcn", ""},
         " /VERYSILENT /SP- /NORESTART /DIR=\"/opt/Copperleaf/\" /LANG=zhcn"},
        {{false, "/home/u/.local/share/Copperleaf Salvage", "de", "/tmp/x.log"},
         " /S /NORESTART /D=/home/u/.local/share/Copperleaf Salvage/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installerCommandLine(c.input), c.line);
    EXPECT_EQ(installerLogName("Copperleaf Phone Salvage", {2026, 3, 1, 7, 4, 5, 9, 0}),
              "Copperleaf Phone Salvage_Setup_20260307040509.log");
    EXPECT_EQ(utf16Units("abc"), 3u);
    EXPECT_EQ(utf16Units("日本語"), 3u);
    EXPECT_EQ(utf16Units("\xF0\x9F\x98\x80"), 2u);  // outside the basic plane: a surrogate pair
}

TEST_F(InstallFlowTest, DownloadProgressFillsTenToNinetyPercent) {
    InstallUIMainWnd& w = open();
    struct Case {
        int64_t done;
        int64_t total;
        int bar;
        std::string label;
    };
    const Case cases[] = {
        {0, 100, 10, "10%"},   {50, 100, 50, "50%"},
        {100, 100, 90, "90%"}, {1, 3, 36, "37%"},
        {101, 100, 90, "91%"}, {-1, 100, 9, "9%"},
        {0, 0, 0, "0%"},       {5, 0, 0, "0%"},
        {-5, -1, 0, "0%"},     {(int64_t(1) << 40) - 1, int64_t(1) << 40, 90, "90%"},
    };
    for (const Case& c : cases) {
        w.OnDownloadProgress(c.done, c.total);
        runPosted();
        EXPECT_EQ(progressValue(), c.bar) << c.done << "/" << c.total;
        EXPECT_EQ(textOf("install_label"), c.label) << c.done << "/" << c.total;
    }
}

TEST_F(InstallFlowTest, InstallsWithTheCommandLineOfTheInstallersForm) {
    InstallUIMainWnd& w = open();
    registry->createKey(kUninstall);
    const std::string logPrefix = "/LOG=" + tempFolder + "/" + config().Software_name + "_Setup_";
    struct Case {
        int languageIndex;
        int softwareId;  // 248: an NSIS installer
        std::string folder;
        std::vector<std::string> arguments;  // without the /LOG= argument
        bool log;
    };
    const std::string blanks = programFiles + "/Copperleaf  Salvage";
    const Case cases[] = {
        {0,
         6,
         installFolder,
         {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + installFolder + "/", "/LANG=en"},
         true},
        {2,
         6,
         installFolder,
         {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + installFolder + "/", "/LANG=zhcn"},
         true},
        {10,
         6,
         installFolder,
         {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + installFolder + "/", "/LANG=zhtw"},
         true},
        {4, 248, blanks, {"/S", "/NORESTART", "/D=" + blanks + "/"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        w.setLanguageIndex(c.languageIndex);
        config().Software_id = c.softwareId;
        w.prepareWorkflow(c.folder);
        runWorkflow();
        std::vector<std::string> arguments = readLines(record);
        if (c.log) {
            ASSERT_EQ(arguments.size(), c.arguments.size() + 1);
            const std::string logArgument = arguments.back();
            arguments.pop_back();
            EXPECT_EQ(logArgument.rfind(logPrefix, 0), 0u) << logArgument;
            EXPECT_EQ(logArgument.size(), logPrefix.size() + 14 + 4) << logArgument;
        }
        EXPECT_EQ(arguments, c.arguments);
        EXPECT_TRUE(runner->messageKinds.empty());
        expectFinishPage(false);
        EXPECT_EQ(progressValue(), 100);
        EXPECT_EQ(textOf("install_label"), "100%");
        EXPECT_TRUE(
            inOrder(actions(), {"BeginDownload001", "UrlUsed", "DownloadTime", "DownloadSuccess001",
                                "BeginInstall001", "InstallFinish001", "InstalllProgramTime"}));
        EXPECT_TRUE(eventsAs("DownloaderFailed").empty());
        EXPECT_TRUE(eventsAs("InstallFailed").empty());
    }
    // The run log of the last run.
    const std::string text = log->text();
    for (const std::string line :
         {" Speed-Test Totally Take ", " Download Totally Take ", " minutes And Send To Server",
          " Cmd Finished, nWaitSeconds: ", " Open Url: http", " Install Totally Take ",
          " SHA-256 check: matched"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The page is opened by the workflow itself, before it reports its time.
    EXPECT_LT(text.rfind(" Open Url: "), text.rfind(" Install Totally Take "));
    EXPECT_NE(text.find(" [Download File Path]: " + installerPath()), std::string::npos);
    EXPECT_NE(text.find(" [Start Install CmdLine]:  /S /NORESTART /D=" + blanks + "/"),
              std::string::npos);
    EXPECT_NE(text.find(" [Start Install CmdLine]:  /VERYSILENT /SP- /NORESTART /DIR=\"" +
                        installFolder + "/\" /LANG=zhtw /LOG=\"" + logPrefix.substr(5)),
              std::string::npos);
    // The verified download stays with its marker; the product page of each
    // run's language was opened; the last language is recorded for the product.
    EXPECT_TRUE(fs::exists(installerPath()));
    EXPECT_EQ(readLines(installerPath() + ".db"),
              std::vector<std::string>{config().Software_version + "###" + config().Md5});
    const std::vector<std::string> pages = {
        textOf("product_url_english"), textOf("product_url_chinesesimp"),
        textOf("product_url_chinesetrad"), textOf("product_url_german")};
    std::vector<std::string> seen;
    for (int i = 0; i < 200 && seen.size() < pages.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = readLines(opened);
    }
    EXPECT_EQ(seen, pages);
    std::string language;
    EXPECT_TRUE(registry->readString(std::string(kUninstall) + "\\" + config().Software_name,
                                     "NSIS:Language", language));
    EXPECT_EQ(language, "1031");
}

TEST_F(InstallFlowTest, EveryFailureEndsOnTheFinishPageAndNeverRunsAnUncheckedInstaller) {
    open();
    const std::string good = server->httpUrl("/setup.exe");
    const std::string cdnCut = server->httpUrl("/cdn/setup.exe?cut=100000");
    // One byte more is announced than the file has: the last task can never
    // finish, while the trial (which starts with the last tasks) gets bytes.
    const std::string longer =
        server->httpUrl("/setup.exe?length=" + std::to_string(kInstallerSize + 1));
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string failedLabel;  // the DownloaderFailed label; empty: none
        bool installFailed;       // the InstallFailed event
        int kind;
        bool filesCleared;    // the answer cleared the download
        std::string counter;  // RequestTooMuchTimes afterwards; empty: none
    };
    const Case cases[] = {
        {"no address works", [&] { useAddresses({server->httpUrl("/missing.exe")}); }, "", false, 8,
         false, ""},
        {"a delivery network over its budget", [&] { useAddresses({cdnCut}); }, "-4", false, 10,
         false, "1"},
        {"digest mismatch", [&] { config().Md5 = std::string(32, '0'); }, "-5", false, 7, true, ""},
        {"no digest configured",
         [&] {
             config().Md5.clear();
             config().Md5_extra.clear();
         },
         "-5", false, 7, true, ""},
        {"embedded configuration, digest mismatch",
         [&] {
             config().loadSource = CConfigure::kFromFile;
             config().Md5 = std::string(32, '1');
         },
         "-5", false, 7, true, ""},
        {"command line too long",
         [&] { window->prepareWorkflow("/opt/" + std::string(1100, 'x')); }, "", true, 6,
         true, ""},
        {"download folder cannot be made",
         [&] {
             fs::remove_all(downloadFolder());
             testing_support::writeFile(downloadFolder(), "a file in the folder's place");
         },
         "Unknown", false, 8, false, ""},
    };
    const std::string counterKey = std::string(kUninstall) + "\\" + config().Software_name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloadFolder());
        registry->deleteValue(counterKey, "RequestTooMuchTimes");
        open();
        c.arrange();
        runWorkflow();
        EXPECT_EQ(eventsAs("DownloaderFailed"), c.failedLabel.empty()
                                                    ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.failedLabel});
        EXPECT_EQ(eventsAs("InstallFailed").size(), c.installFailed ? 1u : 0u);
        EXPECT_EQ(runner->messageKinds, std::vector<int>{c.kind});
        EXPECT_EQ(runner->processEnds.size(), c.kind >= 8 ? 1u : 0u);
        expectFinishPage(true);
        EXPECT_FALSE(fs::exists(record)) << "the product installer ran";
        EXPECT_TRUE(eventsAs("DownloadSuccess001").empty() || c.installFailed);
        if (c.filesCleared) {
            EXPECT_FALSE(fs::exists(installerPath()));
            EXPECT_FALSE(fs::exists(installerPath() + ".xml"));
        }
        std::string counter;
        registry->readString(counterKey, "RequestTooMuchTimes", counter);
        EXPECT_EQ(counter, c.counter);
        std::error_code ignored;
        fs::remove(downloadFolder(), ignored);  // the file standing in for the folder
    }
    EXPECT_EQ(launcher.startCount(), 0);

    // The last byte never arrives: whichever way the download ends (the
    // driver's result, or its digest), the installer does not run.
    fs::remove_all(downloadFolder());
    open();
    useAddresses({longer});
    runWorkflow();
    const std::vector<std::string> failed = eventsAs("DownloaderFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0] == "-1" || failed[0] == "-3" || failed[0] == "-5") << failed[0];
    EXPECT_EQ(runner->messageKinds.size(), 1u);
    expectFinishPage(true);
    EXPECT_EQ(launcher.startCount(), 0);
}

// A program built to collide with the MD5 of the maker's installer still
// fails the SHA-256 the configuration carries: it is refused at the digest
// step and never started.
TEST_F(InstallFlowTest, AnInstallerWhoseMd5MatchesButSha256DoesNotNeverRuns) {
    open();
    config().Sha256 = engine_test::sha256Hex(script + "another program");
    runWorkflow();
    EXPECT_EQ(eventsAs("DownloaderFailed"), std::vector<std::string>{"-5"});
    EXPECT_TRUE(eventsAs("DownloadSuccess001").empty());
    EXPECT_EQ(runner->messageKinds, std::vector<int>{7});
    expectFinishPage(true);
    EXPECT_EQ(launcher.startCount(), 0);
    EXPECT_FALSE(fs::exists(record)) << "the product installer ran";
    EXPECT_EQ(log->count(" MD5 hash of file " + installerPath() + " is " + config().Md5), 1u);
    EXPECT_EQ(log->count(" SHA-256 check: MISMATCH, expected " + config().Sha256), 1u);
}

TEST_F(InstallFlowTest, ADeliveryNetworkFailureIsRetriedOnceOnTheOtherAddress) {
    InstallUIMainWnd& w = open();
    // The delivery network wins the trial (its cuts cost nothing on loopback),
    // then spends its request budget; the slower mirror finishes the download.
    const std::string cdn = server->httpUrl("/cdn/setup.exe?cut=100000");
    const std::string mirror = server->httpUrl("/setup.exe?rate=500000");
    useAddresses({cdn, mirror});
    config().Download_url = server->httpUrl("/setup.exe");
    runWorkflow();
    EXPECT_EQ(eventsAs("UrlUsed"), std::vector<std::string>{"1"});
    EXPECT_EQ(log->count(" Use New Url: " + mirror), 1u);
    EXPECT_TRUE(eventsAs("DownloaderFailed").empty());
    EXPECT_EQ(eventsAs("InstallFinish001").size(), 1u);
    EXPECT_FALSE(readLines(record).empty());
    expectFinishPage(false);
    std::string counter;
    EXPECT_FALSE(w.ReadUninstallValue("RequestTooMuchTimes", counter));
}

TEST_F(InstallFlowTest, AnInstallerThatNeverEndsTimesOutAfterSixtyOneRounds) {
    useInstaller(120);
    InstallUIMainWnd& w = open();
    runWorkflow();
    EXPECT_EQ(eventsAs("InstallFailed").size(), 1u);
    EXPECT_TRUE(eventsAs("InstallFinish001").empty());
    EXPECT_EQ(runner->messageKinds, std::vector<int>{6});
    EXPECT_TRUE(runner->processEnds.empty());
    // f reached about 9.996: the bar is cut to 99, the rounding label reads 100.
    EXPECT_EQ(progressValue(), 99);
    EXPECT_EQ(textOf("install_label"), "100%");
    expectFinishPage(true);
    EXPECT_EQ(log->count(" Cmd Finished"), 0u);
    EXPECT_EQ(log->count(" Open Url: "), 0u);
    EXPECT_EQ(launcher.startCount(), 1);
    // The installer did start; Confirm cleared the download.
    EXPECT_FALSE(readLines(record).empty());
    EXPECT_FALSE(fs::exists(installerPath()));
    (void)w;
}

TEST_F(InstallFlowTest, AnEarlierVerifiedDownloadOfTheSameVersionIsKept) {
    open();
    runWorkflow();  // a complete, verified download with its task-info file and marker
    ASSERT_TRUE(fs::exists(installerPath() + ".xml"));
    const std::string version = config().Software_version;
    const std::string md5 = config().Md5;
    std::string upper = md5;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        std::string marker;  // empty: no marker file
        bool kept;
    };
    const Case cases[] = {
        {version + "###" + md5, true},
        {version + "###" + upper, true},
        {version + "###" + md5 + "\nanything", true},
        {"1.0.0.0###" + md5, false},
        {version + "###" + std::string(32, 'a'), false},
        {version + md5, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        fs::remove(installerPath() + ".db");
        if (!c.marker.empty())
            testing_support::writeFile(installerPath() + ".db", c.marker);
        struct utimbuf old = {1000000000, 1000000000};
        ASSERT_EQ(::utime(installerPath().c_str(), &old), 0);
        runWorkflow();
        struct stat info;
        ASSERT_EQ(::stat(installerPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime == 1000000000, c.kept);
        EXPECT_EQ(eventsAs("InstallFinish001").size(), 1u);
        // Kept or fetched again, the file was checked before it ran.
        EXPECT_EQ(readLines(installerPath() + ".db"),
                  std::vector<std::string>{version + "###" + md5});
    }
}

}  // namespace
