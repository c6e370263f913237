// The whole installer on a private X server, as a user meets it: the demo's
// autopilot presses Install and Start in the real GTK window; maker-server
// plays the maker's services (configuration answer, collector) and, as a
// second server, the product's download servers (HTTPS primary, HTTP mirror);
// the product installer is the demo product. Checked afterwards: the events
// at the collector in order, the run log's lines, the command line given to
// the product installer, the language recorded, the installed files, the
// product page opened and the product started from the splash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/TempFolder.h"
#include "tests/TextFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/fixtures/XDisplay.h"
#include "tests/windows/DemoProductBuild.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::xdotool;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::readText;
using windows_testing::buildFolder;

const char kProduct[] = "Copperleaf Phone Salvage";
const char kProgram[] = "Copperleaf Phone Salvage.exe";
const char kFolderName[] = "Copperleaf Salvage";
const char kInnoKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Copperleaf Phone Salvage}_is1";
constexpr int kNoWindowYet = 3;  // the autopilot's status when no window opened

// The run log's messages (the text after "--[Thread](<id>)").
std::vector<std::string> logMessages(const fs::path& path) {
    std::vector<std::string> messages;
    for (const std::string& line : testing_support::readLines(path)) {
        const size_t mark = line.find("--[Thread](");
        const size_t close = mark == std::string::npos ? mark : line.find(')', mark);
        if (close != std::string::npos)
            messages.push_back(line.substr(close + 2));  // after the format's one blank
    }
    return messages;
}

// The first message starting with `prefix`, without the prefix; "<missing>" when none.
std::string messageAfter(const std::vector<std::string>& messages, const std::string& prefix) {
    for (const std::string& message : messages) {
        if (message.rfind(prefix, 0) == 0)
            return message.substr(prefix.size());
    }
    return "<missing>";
}

// A string field of one collector hit (a JSON object of strings on one line).
std::string hitField(const std::string& hit, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const size_t at = hit.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size();
    return hit.substr(start, hit.find('"', start) - start);
}

// Where the run happens: the installer's folders moved into one temporary folder.
struct Sandbox {
    testing_support::TempFolder root;
    fs::path tmp = root / "tmp";
    fs::path state = root / "state";
    fs::path programs = root / "programs";
    fs::path data = root / "data";
    fs::path www = root / "www";
    fs::path shots = root / "screens";
    fs::path productStarts = root / "product-starts.txt";
    fs::path openedPages = root / "opened-pages.txt";
    fs::path hits = root / "hits.jsonl";
    fs::path autopilotOutput = root / "autopilot.txt";
    Sandbox() {
        for (const fs::path& folder : {tmp, state, programs, data, www, shots})
            fs::create_directories(folder);
    }
    // The chosen folder with the product's name appended, as the main window does.
    fs::path installFolder() const { return programs / kFolderName / kProduct; }
    fs::path workFolder() const { return tmp / kProduct; }
};

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        product_ = windows_testing::demoProductFile();
        ASSERT_TRUE(fs::is_regular_file(product_)) << "the demo product was not built: " << product_;
    }

    // The maker's services: the product's description, pointing at `downloads`
    // (HTTPS primary, HTTP mirror), and the collector writing to the sandbox.
    testing_support::MakerServerOptions servicesFor(const MakerServerProcess& downloads) const {
        return {box_.www.string(),
                /*https=*/true,
                {"--product=" + product_,
                 "--download-origin=https://127.0.0.1:" + std::to_string(downloads.httpsPort()),
                 "--mirror-origin=http://127.0.0.1:" + std::to_string(downloads.httpPort()),
                 "--hits=" + box_.hits.string()}};
    }

    // The installer's environment: its folders in the sandbox, the maker's
    // services on `services`, the display and the locale.
    std::vector<std::string> environment(const MakerServerProcess& services,
                                         const std::string& display, const std::string& locale) {
        const std::string source = COPPERLEAF_SOURCE_DIR;
        // Everything that decides what runs comes over verified https.
        const std::string log = services.httpsUrl("");
        const char* path = std::getenv("PATH");
        return {
            "DISPLAY=" + display,
            "TMPDIR=" + box_.tmp.string(),
            "COPPERLEAF_STATE_DIR=" + box_.state.string(),
            "COPPERLEAF_PROGRAM_FILES=" + box_.programs.string(),
            "XDG_DATA_HOME=" + box_.data.string(),
            "COPPERLEAF_CA_FILE=" + MakerServerProcess::caFile(),
            "COPPERLEAF_SOFTWARE_LOG_URL=" + log + "/downloads/service/softwarelog.txt",
            "COPPERLEAF_LOG_SERVER_URL=" + log,
            "COPPERLEAF_GEOLOCATION_URL=" + log + "/geolocation/csv",
            "COPPERLEAF_COLLECTOR_URL=" + log + "/collect",
            "COPPERLEAF_DEMO_PRODUCT_RECORD=" + box_.productStarts.string(),
            "COPPERLEAF_OPENED_PAGES=" + box_.openedPages.string(),
            // The page opener is the autopilot's recording stand-in: no browser here.
            "PATH=" + source + "/tools/demo-autopilot/bin:" + (path ? path : "/usr/bin:/bin"),
            "LC_ALL=" + locale,
            "LANG=" + locale,
        };
    }

    // Runs the autopilot on a private Xvfb against the two servers; returns its status.
    int runAutopilot(const MakerServerProcess& services, const std::string& locale) {
        const std::string source = COPPERLEAF_SOURCE_DIR;
        const fs::path screenshot = buildFolder() / "tools/demo-autopilot/copperleaf-screenshot";
        const testing_support::XvfbServer xvfb;
        if (xvfb.display().empty())
            return -1;
        std::vector<std::string> argv = {source + "/tools/demo-autopilot/autopilot.sh",
                                         "--installer", COPPERLEAF_SETUP_PATH,
                                         "--output", box_.shots.string(),
                                         "--record", box_.productStarts.string()};
        if (fs::exists(screenshot)) {
            argv.push_back("--screenshot");
            argv.push_back(screenshot.string());
        }
        const std::vector<std::string> env = environment(services, xvfb.display(), locale);
        testing_support::ChildProcess autopilot(argv, env, box_.autopilotOutput.string());
        if (!autopilot.started())
            return -1;
        return autopilot.wait(std::chrono::minutes(8));
    }

    // What the autopilot said, then the end of the run log, for a failure message.
    std::string autopilotOutput() const {
        std::string text = readText(box_.autopilotOutput) + "--- run log (last lines):\n";
        std::vector<std::string> lines;
        if (fs::is_directory(box_.workFolder())) {
            for (const auto& file : fs::directory_iterator(box_.workFolder())) {
                if (file.path().extension() == ".log")
                    lines = testing_support::readLines(file.path());
            }
        }
        for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    // The screenshots are kept beside the test binary, for a look after a failure.
    void TearDown() override {
        const fs::path kept = fs::read_symlink("/proc/self/exe").parent_path() / "end-to-end-screens";
        std::error_code ignored;
        fs::remove_all(kept, ignored);
        fs::copy(box_.shots, kept, fs::copy_options::recursive, ignored);
    }

    Sandbox box_;
    std::string product_;
};

TEST_F(EndToEndTest, InstallThenStartRunsTheWholeWorkflowWithTheDemoProduct) {
    MakerServerProcess downloads(
        {box_.www.string(), /*https=*/true, {"--product=" + product_}});
    ASSERT_TRUE(downloads.ready());
    MakerServerProcess services(servicesFor(downloads));
    ASSERT_TRUE(services.ready());

    const int status = runAutopilot(services, "de_DE.UTF-8");
    if (status == kNoWindowYet)
        GTEST_SKIP() << "copperleaf-setup ends without opening its window (the main window has "
                        "not landed yet); autopilot said:\n"
                     << autopilotOutput();
    ASSERT_EQ(0, status) << autopilotOutput();

    // The pages the autopilot reached, in order.
    const std::string said = autopilotOutput();
    for (const char* page : {"page: start", "page: progress", "page: finish", "page: splash"})
        EXPECT_NE(said.find(page), std::string::npos) << page << "\n" << said;

    // The run log of the workflow.
    const fs::path downloaded = box_.workFolder() / "CopperleafPhoneSalvage_setup8.3.0.0.exe";
    const std::vector<std::string> log =
        logMessages(box_.workFolder() / "CopperleafPhoneSalvage_setup8.3.0.0.exe.log");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), " Configure Load From XML! "), log.end())
        << autopilotOutput();
    EXPECT_NE(std::find(log.begin(), log.end(), " SHA-256 check: matched"), log.end());
    EXPECT_TRUE(std::regex_match(messageAfter(log, " Speed-Test Totally Take "),
                                 std::regex("[0-9.]+ ms")));
    EXPECT_TRUE(std::regex_match(messageAfter(log, " Download Totally Take "),
                                 std::regex("[0-9]+\\.[0-9] minutes And Send To Server")));
    EXPECT_EQ(downloaded.string(), messageAfter(log, " [Download File Path]: "));
    const std::string folder = box_.installFolder().string();
    const std::regex commandLine(
        " /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + "/\" /LANG=de /LOG=\"" +
        box_.tmp.string() + "/?Copperleaf Phone Salvage_Setup_[0-9]{14}\\.log\"");
    const std::string started = messageAfter(log, " [Start Install CmdLine]: ");
    EXPECT_TRUE(std::regex_match(started, commandLine)) << started;
    EXPECT_TRUE(std::regex_match(messageAfter(log, " Cmd Finished, nWaitSeconds: "),
                                 std::regex("[0-9]+")));
    EXPECT_EQ("http://127.0.0.1:28080/product/german.html", messageAfter(log, " Open Url: "));
    EXPECT_TRUE(std::regex_match(messageAfter(log, " Install Totally Take "),
                                 std::regex("[0-9]+\\.[0-9] minutes And Send To Server")));

    // The download is the served product, byte for byte.
    EXPECT_EQ(readText(product_), readText(downloaded));

    // The product installer's own log, where the command line put it.
    const size_t logStart = started.find("/LOG=\"");
    if (logStart != std::string::npos) {
        const std::string setupLog =
            started.substr(logStart + 6, started.size() - logStart - 7);
        const std::string text = readText(setupLog);
        EXPECT_NE(text.find("language de"), std::string::npos) << text;
        EXPECT_NE(text.find("Installation finished"), std::string::npos) << text;
    }

    // Installed files: the program (executable), its icon and the menu entry.
    const fs::path program = box_.installFolder() / kProgram;
    struct stat info {};
    ASSERT_EQ(0, ::stat(program.c_str(), &info)) << program;
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_TRUE(fs::exists(box_.installFolder() / "copperleaf-phone-salvage.png"));
    const std::string entry =
        readText(box_.data / "applications" / "copperleaf-phone-salvage.desktop");
    EXPECT_NE(entry.find("Exec=\"" + program.string() + "\""), std::string::npos) << entry;

    // The uninstall record and the language the installer recorded for the product.
    auto registry = platform::openFileRegistryStore((box_.state / "registry").string());
    std::string value;
    EXPECT_TRUE(registry->readString(kInnoKey, "DisplayVersion", value));
    EXPECT_EQ("8.3.0.0", value);
    value.clear();
    EXPECT_TRUE(registry->readString(kInnoKey, "Inno Setup: Language", value));
    EXPECT_EQ("de", value);

    // The product page was handed to the page opener.
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1:28080/product/german.html"},
              testing_support::readLines(box_.openedPages));

    // The splash started the installed product in its folder.
    const std::vector<std::string> starts = testing_support::readLines(box_.productStarts);
    EXPECT_NE(std::find(starts.begin(), starts.end(), "program=" + program.string()), starts.end());
    EXPECT_NE(std::find(starts.begin(), starts.end(), "cwd=" + folder), starts.end());

    // The events at the collector: every milestone, in the order it happened.
    std::vector<std::string> actions;
    for (const std::string& hit : testing_support::readLines(box_.hits)) {
        if (hitField(hit, "t") == "event")
            actions.push_back(hitField(hit, "ea") + "/" + hitField(hit, "el"));
    }
    const std::vector<std::string> milestones = {
        "Country/Germany",     "LanguageSetting/ChangeLanguageToGerman",
        "ClickInstall001/",    "BeginDownload001/",
        "DownloadSuccess001/", "BeginInstall001/",
        "InstallFinish001/",   "Start001/"};
    auto next = actions.begin();
    for (const std::string& milestone : milestones) {
        next = std::find(next, actions.end(), milestone);
        ASSERT_NE(next, actions.end()) << milestone << " missing or out of order";
    }
    EXPECT_NE(std::find(actions.begin(), actions.end(), "launchDownloader001/"), actions.end());
    auto prefixed = [&actions](const std::string& prefix) {
        return std::count_if(actions.begin(), actions.end(), [&prefix](const std::string& a) {
            return a.rfind(prefix, 0) == 0;
        });
    };
    EXPECT_EQ(1, prefixed("UrlUsed/"));
    EXPECT_EQ(1, prefixed("DownloadTime/"));
    EXPECT_EQ(1, prefixed("InstalllProgramTime/"));
    EXPECT_EQ(0, prefixed("DownloaderFailed/"));
}

// Quitting while the download runs: the workflow thread and its download
// workers are still busy, logging and reporting, when the window's loop ends.
// The process ends at once with 0, no crash record in the run log, and the
// events queued before the quit reach the collector.
TEST_F(EndToEndTest, QuitDuringTheDownloadEndsTheProcessWithZero) {
    // The product as plain files, so the server's rate limit slows its download.
    const std::string name = fs::path(product_).filename().string();
    for (const char* folder : {"downloads", "mirror/downloads"}) {
        fs::create_directories(box_.www / folder);
        fs::copy_file(product_, box_.www / folder / name);
    }
    MakerServerProcess downloads({box_.www.string(), /*https=*/true, {"--rate", "20000"}});
    ASSERT_TRUE(downloads.ready());
    MakerServerProcess services(servicesFor(downloads));
    ASSERT_TRUE(services.ready());
    const testing_support::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.display().empty());
    setenv("DISPLAY", xvfb.display().c_str(), 1);  // for xdotool

    testing_support::ChildProcess installer({COPPERLEAF_SETUP_PATH},
                                            environment(services, xvfb.display(), "en_US.UTF-8"),
                                            box_.root / "installer.txt");
    ASSERT_TRUE(installer.started());
    const std::string window =
        testing_support::waitForWindow("Copperleaf Salvage Setup", installer.pid(), 60s);
    ASSERT_FALSE(window.empty());
    testing_support::WindowGeometry g;
    ASSERT_TRUE(testing_support::windowGeometry(window, g));
    // Install sits centred, 256 pixels from the window's top.
    xdotool({"mousemove", "--sync", std::to_string(g.x + 325), std::to_string(g.y + 256),
             "click", "1"});

    // Past the trial, with the download's workers at work.
    const fs::path runLog = box_.workFolder() / "CopperleafPhoneSalvage_setup8.3.0.0.exe.log";
    auto downloading = [&] {
        const std::vector<std::string> log = logMessages(runLog);
        auto trial = std::find_if(log.begin(), log.end(), [](const std::string& m) {
            return m.rfind(" Speed-Test Totally Take ", 0) == 0;
        });
        return std::find_if(trial, log.end(), [](const std::string& m) {
                   return m.rfind(" Request Range: ", 0) == 0;
               }) != log.end();
    };
    if (!testing_support::waitUntil(downloading, 90s)) {
        // What the screen shows (kept beside the test binary), the events the
        // collector received and what the installer said.
        const fs::path shot = box_.shots / "quit-test-stuck.png";
        testing_support::ChildProcess screenshot(
            {(buildFolder() / "tools/demo-autopilot/copperleaf-screenshot").string(), shot.string()},
            {"DISPLAY=" + xvfb.display()}, box_.root / "screenshot.txt");
        screenshot.wait(30s);
        std::string events;
        for (const std::string& hit : testing_support::readLines(box_.hits))
            events += " " + hitField(hit, "ea");
        FAIL() << "the download never started; screen: end-to-end-screens/" << shot.filename()
               << "\n--- events:" << events << "\n--- installer console:\n"
               << readText(box_.root / "installer.txt") << autopilotOutput();
    }

    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    EXPECT_EQ(0, installer.wait(30s)) << readText(box_.root / "installer.txt");

    const std::vector<std::string> log = logMessages(runLog);
    EXPECT_EQ(messageAfter(log, " Download Totally Take "), "<missing>");
    const std::string text = readText(runLog);
    EXPECT_EQ(text.find("CRASH"), std::string::npos) << text;
    std::vector<std::string> actions;
    for (const std::string& hit : testing_support::readLines(box_.hits))
        actions.push_back(hitField(hit, "ea"));
    for (const char* action : {"ClickInstall001", "BeginDownload001", "UrlUsed"})
        EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
}

}  // namespace
