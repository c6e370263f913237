// The main window's commands on the real window: every click and its events,
// the settings panel with its two openers, the close request before and
// after the installation, browsing, Start, the keys, the posted messages and
// the improvement box.
#include <algorithm>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/DiskSpace.h"
#include "platform/ProcessSnapshot.h"
#include "src/Common/MessageBoxWnd.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/Option.h"
#include "uikit/TabLayout.h"

namespace {

using windows_testing::MainWndFixture;

// Adds helpers for the window's height, the settings tab index, a licence-link click found by
// scanning, and a scripted answer to a modal message box. The scripted answer records each box's
// kind in messageKinds.
class MainWndCommandsTest : public MainWndFixture {
  protected:
    int height() { return window->bounds().height(); }
    int settingsPage() { return window->find<uikit::TabLayout>("set_layout")->currentIndex(); }

    // Clicks the "{a}" link of the licence line where it is drawn.
    bool clickLicenceLink() {
        // Layout must be current so that the label's position and link areas match what is drawn.
        window->layoutIfNeeded();
        auto* line = window->find<uikit::Label>("license_link");
        const uikit::Rect r = line->pos();
        // Scans the label's rectangle every 2 pixels in both directions and clicks the first point
        // where linkAt reports a link (a non-negative index).
        for (int y = r.top; y < r.bottom; y += 2) {
            for (int x = r.left; x < r.right; x += 2) {
                if (line->linkAt({x, y}) >= 0) {
                    const bool clicked = host.clickAt(*window, {x, y});
                    runPosted();
                    return clicked;
                }
            }
        }
        // No link answered at any sampled point of the label.
        return false;
    }

    // Answers the next message box with `button` from inside its modal loop.
    void answerMessageBox(const std::string& button) {
        // The answer is posted before the click because the box runs its own modal loop. The
        // posted task runs from inside that loop, once the box exists.
        host.post([this, button] {
            MessageBoxWnd* box = window->messageBox();
            ASSERT_NE(box, nullptr) << "no message box is open";
            messageKinds.push_back(box->kind());
            host.click(*box, button);
            // When a replaced process ender returns instead of exiting, the box may still be open.
            // Closing it lets the modal loop finish.
            if (box->isCreated())  // a replaced process ending returns here
                box->close(0);
        });
    }
    std::vector<int> messageKinds;
};

// Clicking the licence box twice turns Install off and then on, and queues two events with
// different categories. A third untick leaves Install disabled, so the Install click adds no event
// and starts no workflow.
TEST_F(MainWndCommandsTest, TheLicenceBoxTwiceDisablesThenEnablesInstall) {
    createWindow();
    clearEvents();
    EXPECT_TRUE(window->findControl("install_btn")->isEnabled()) << "the box starts ticked";
    ASSERT_TRUE(click("license_checkbox"));
    EXPECT_FALSE(window->findControl("install_btn")->isEnabled());
    ASSERT_TRUE(click("license_checkbox"));
    EXPECT_TRUE(window->findControl("install_btn")->isEnabled());
    const std::vector<UsageEvent> queued = events();
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ("DownloaderInfo00", queued[0].category);
    EXPECT_EQ("DisagreeTermsService", queued[0].action);
    EXPECT_EQ("DownloaderInfo", queued[1].category);
    EXPECT_EQ("AgreeProxy", queued[1].action);
    // Neither result is asserted: the Install click that follows is expected to fail silently.
    click("license_checkbox");
    click("install_btn");
    EXPECT_EQ("DisagreeTermsService", actions().back()) << "a disabled Install does nothing";
    EXPECT_EQ(0, workflowStarts);
}

// Runs a script of clicks on the settings button and the licence link. After each click it checks
// the height (560 open, 360 closed), the tab page, and only the events that click added.
TEST_F(MainWndCommandsTest, TheSettingsPanelAndItsTwoOpeners) {
    createWindow();
    clearEvents();
    // Each step: what is clicked, then the height, the page and the new events.
    const struct {
        const char* click;  // a control name, or "link" for the licence link
        int height;
        int page;
        std::vector<std::string> events;
    } steps[] = {
        {"install_setting", 560, 1, {"DownloadSetting"}},
        {"install_setting", 360, 1, {}},
        {"install_setting", 560, 1, {"DownloadSetting"}},
        {"link", 560, 0, {}},  // the panel stays open and shows the licence
        {"install_setting", 560, 1, {"DownloadSetting"}},
        {"install_setting", 360, 1, {}},
        {"link", 560, 0, {}},  // the link's own flag was set above: page 0, open
        {"link", 360, 0, {}},  // showing page 0: the link closes it
        {"link", 560, 0, {}},
    };
    // Counts the events that earlier steps already saw; each step compares only the actions after
    // them.
    size_t seen = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(std::string(s.click) == "link" ? clickLicenceLink() : click(s.click));
        EXPECT_EQ(s.height, height());
        EXPECT_EQ(s.page, settingsPage());
        const std::vector<std::string> all = actions();
        // For example, after step 0 `seen` is 1, so step 1 compares actions from index 1 on, and
        // that tail must be empty.
        EXPECT_EQ(s.events, std::vector<std::string>(all.begin() + static_cast<long>(seen), all.end()));
        seen = all.size();
    }
}

// Before the install ends, the close button asks with a cancel-install box: "no" keeps the window,
// and "yes" calls the process ender with 0. After kInstallEnded, closing queues a different event
// and posts a quit.
TEST_F(MainWndCommandsTest, CloseBeforeTheInstallationAsksAndAfterItQuits) {
    createWindow();
    std::vector<int> endedWith;
    // Replaces process exit with a recorder so the test survives the "yes" answer. It is reset to
    // null before the post-install part.
    uikit::Host::setProcessEnder([&](int code) { endedWith.push_back(code); });

    // Declining keeps the window as it was.
    clearEvents();
    answerMessageBox("btn_no");
    ASSERT_TRUE(click("closebtn"));
    EXPECT_EQ((std::vector<int>{MessageBoxWnd::kCancelInstall}), messageKinds);
    EXPECT_EQ((std::vector<std::string>{"CloseDownloadWindow"}), actions());
    EXPECT_TRUE(endedWith.empty());
    EXPECT_TRUE(window->isVisible());

    // Confirming ends the process at once.
    answerMessageBox("btn_yes");
    ASSERT_TRUE(click("closebtn"));
    EXPECT_EQ((std::vector<int>{0}), endedWith);
    uikit::Host::setProcessEnder(nullptr);

    // After the installation: no question, the loop ends with 0.
    clearEvents();
    window->setCloseState(InstallUIMainWnd::kInstallEnded);
    ASSERT_TRUE(host.click(*window, "closebtn"));  // run() then sees the posted quit
    EXPECT_EQ((std::vector<std::string>{"CloseInstallCompleteWindow"}), actions());
    // Still only the two boxes from above, because the close after installation asks nothing.
    EXPECT_EQ(2u, messageKinds.size());
    EXPECT_EQ(0, host.run());
}

// A close request from the system skips the question and queues nothing. The loop then ends with
// 0.
TEST_F(MainWndCommandsTest, TheSystemCloseQuitsAtOnceInEveryState) {
    createWindow();
    clearEvents();
    host.requestClose(*window);
    EXPECT_TRUE(actions().empty()) << "no question, no event";
    EXPECT_EQ(0, host.run());
}

// Minimising hides the window and queues ClickHide. The workflow-ended message is expected to show
// the window again.
TEST_F(MainWndCommandsTest, MinimiseReportsAndHides) {
    createWindow();
    clearEvents();
    ASSERT_TRUE(click("minbtn"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ((std::vector<std::string>{"ClickHide"}), actions());
    window->HandleMessage(InstallUIMainWnd::kWorkflowEnded);
    EXPECT_TRUE(window->isVisible());
}

// For each folder chosen in the browse dialog, expects the path box to show it with the installer
// folder name appended unless the name is already there. A cancelled choice keeps the box's text
// and queues only the browse click.
TEST_F(MainWndCommandsTest, BrowsingAppendsTheInstallerNameUnlessThePathHasIt) {
    const struct {
        std::optional<std::string> chosen;  // nullopt: cancelled
        std::string shown;
        std::vector<std::string> events;
    } cases[] = {
        {std::string("/srv/Apps"), "/srv/Apps/Copperleaf Salvage", {"ClickBrowse", "DownloadPath"}},
        {std::string("/srv/Apps/"), "/srv/Apps/Copperleaf Salvage", {"ClickBrowse", "DownloadPath"}},
        {std::string("/srv/Copperleaf Salvage Old"), "/srv/Copperleaf Salvage Old",
         {"ClickBrowse", "DownloadPath"}},
        {std::nullopt, "", {"ClickBrowse"}},  // "" : the box keeps its text
    };
    createWindow();
    // The browse button lives on the settings panel, which is opened once for all cases.
    ASSERT_TRUE(click("install_setting"));
    for (const auto& c : cases) {
        const std::string before = textOf("install_file_path_edit");
        clearEvents();
        // With nullopt, the headless host acts as if the dialog was cancelled.
        host.setFolderChoice(c.chosen);
        ASSERT_TRUE(click("browser_btn"));
        // An empty expected string means the text read before the click must remain.
        EXPECT_EQ(c.shown.empty() ? before : c.shown, textOf("install_file_path_edit"));
        EXPECT_EQ(c.events, actions());
    }
}

// With the completion page selected, Start queues Start001 and hides the window. It passes the
// product path in double quotes to startProduct, which the fixture records.
TEST_F(MainWndCommandsTest, StartHidesTheWindowAndHandsTheQuotedProgramOn) {
    InstallUIMainWnd& w = createWindow();
    // Start sits on page 1 of page_layout, so that page is selected directly to make the button
    // clickable.
    w.find<uikit::TabLayout>("page_layout")->selectItem(1);
    clearEvents();
    ASSERT_TRUE(click("start_app"));
    EXPECT_EQ((std::vector<std::string>{"Start001"}), actions());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(1u, productCommands.size());
    EXPECT_EQ("\"" + w.GetProductExePath() + "\"", productCommands[0]);
}

// ResponseDefaultKeyEvent reports Escape as handled and Enter as not. Pressing both must leave the
// window visible and collapsed, queue no events, and keep the loop running.
TEST_F(MainWndCommandsTest, EnterAndEscapeDoNothing) {
    InstallUIMainWnd& w = createWindow();
    EXPECT_FALSE(w.ResponseDefaultKeyEvent(uikit::Key::Enter));
    EXPECT_TRUE(w.ResponseDefaultKeyEvent(uikit::Key::Escape));
    clearEvents();
    host.pressKey(w, uikit::Key::Escape);
    host.pressKey(w, uikit::Key::Enter);
    runPosted();
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(360, height());
    host.quit(7);
    // run() returns the code of the first quit it sees, so 7 proves the keys posted no quit of
    // their own.
    EXPECT_EQ(7, host.run()) << "nothing asked the loop to end before";
}

// Presses Tab twelve times with the panel closed, then open, then closed. Each focused control
// must be shown and lie inside the window, and browser_btn must be reached exactly when the panel
// is open.
TEST_F(MainWndCommandsTest, TabWalksOnlyControlsTheUserCanSee) {
    InstallUIMainWnd& w = createWindow();
    for (bool panelOpen : {false, true, false}) {
        SCOPED_TRACE(panelOpen);
        std::vector<std::string> walked;
        for (int i = 0; i < 12; ++i) {
            host.pressKey(w, uikit::Key::Tab);
            const uikit::Control* focus = w.focusedControl();
            ASSERT_NE(focus, nullptr);
            walked.push_back(focus->name());
            EXPECT_TRUE(focus->isShown()) << focus->name();
            EXPECT_LE(focus->pos().bottom, height()) << focus->name() << " lies outside the window";
        }
        const bool reachesPanel =
            std::find(walked.begin(), walked.end(), "browser_btn") != walked.end();
        EXPECT_EQ(panelOpen, reachesPanel);
        // Each click toggles the panel, which gives the false, true, false sequence of states.
        ASSERT_TRUE(click("install_setting"));  // opens, then closes the panel
    }
}

// Posts progress values and two messages from another thread, then resizes and moves the window.
// Running the queue is expected to apply the posts in order: the label reads 55%, the links
// return, and the window ends collapsed and centred.
TEST_F(MainWndCommandsTest, WindowMessagesArriveFromOtherThreadsInOrder) {
    InstallUIMainWnd& w = createWindow();
    w.ApplyLanguage();  // hides the settings button and licence line until kShowLinks
    std::thread workflow([&] {
        w.ShowProgress(10);
        w.ShowProgress(55.4);
        w.postMessage(InstallUIMainWnd::kShowLinks);
        w.postMessage(InstallUIMainWnd::kWorkflowEnded);
    });
    // After the join, all four posts are queued. The resize and move happen before they run, so
    // the expected 360 height and centred left come from the queued handling.
    workflow.join();
    w.resize(650, 560);
    w.move(0, 0);
    runPosted();
    // 55.4 shows as "55%" and replaces the earlier 10.
    EXPECT_EQ("55%", textOf("install_label"));
    EXPECT_TRUE(w.findControl("install_setting")->isVisible());
    const uikit::Rect b = w.bounds();
    EXPECT_EQ(360, b.height());
    // Centred means left = screen left + (screen width − 650) / 2; a 1920-wide screen starting at
    // 0 gives 635.
    EXPECT_EQ(host.screenArea().left + (host.screenArea().width() - 650) / 2, b.left);
    w.postMessage(InstallUIMainWnd::kQuit);
    EXPECT_EQ(0, host.run());
}

// Unticking the improvement box turns reporting off: later clicks add no events, but events
// already queued remain. Ticking it again resumes events.
TEST_F(MainWndCommandsTest, TheImprovementBoxStopsAndResumesUsageEvents) {
    createWindow();
    ASSERT_TRUE(click("install_setting"));  // queues "DownloadSetting"
    ASSERT_TRUE(click("agree_improvement_checkbox"));
    EXPECT_FALSE(userLog.Reporting());
    EXPECT_FALSE(window->find<uikit::CheckBox>("agree_improvement_checkbox")->isChecked());
    ASSERT_TRUE(click("license_checkbox"));  // no event now
    ASSERT_TRUE(click("license_checkbox"));
    EXPECT_EQ("DownloadSetting", actions().back()) << "what was queued stays queued";
    ASSERT_TRUE(click("agree_improvement_checkbox"));
    EXPECT_TRUE(userLog.Reporting());
    ASSERT_TRUE(click("license_checkbox"));
    EXPECT_EQ("DisagreeTermsService", actions().back());
}

}  // namespace

namespace {

// No process runs; the file system has plenty of room.
class QuietMachine : public platform::ProcessSnapshot, public platform::DiskSpace {
  public:
    // Returns an empty list as a successful snapshot, so no running process can stop the install
    // checks.
    bool take(std::vector<platform::ProcessEntry>& processes) override {
        processes.clear();
        return true;
    }
    bool query(const std::string&, platform::DiskSpaceFacts& facts) override {
        // 64 << 30 bytes is 64 GiB free for any path.
        facts.availableBytes = facts.totalFreeBytes = 64ull << 30;
        return true;
    }
};

// With no running processes and ample disk, Install is expected to queue ClickInstall001 first and
// start the workflow once with the box's path. It then shows the progress page collapsed at 0%,
// swaps the background and starts the slide timer.
TEST_F(MainWndCommandsTest, InstallRunsTheChecksAndStartsTheWorkflowWithTheFolderItKeeps) {
    QuietMachine machine;
    services.processes = &machine;
    services.diskSpace = &machine;
    InstallUIMainWnd& w = createWindow();
    // The expected height of 360 after Install shows that the open panel is collapsed by the
    // click.
    ASSERT_TRUE(click("install_setting"));  // a panel open before Install
    clearEvents();
    ASSERT_TRUE(click("install_btn"));
    EXPECT_EQ("ClickInstall001", actions().front());
    EXPECT_EQ(1, workflowStarts);
    EXPECT_EQ(w.GetInstallPath(), w.workflowInstallPath());
    // The default folder of the box plus the product folder name, as GetInstallPath builds it.
    EXPECT_EQ(programFiles + "/Copperleaf Salvage/Copperleaf Phone Salvage", w.workflowInstallPath());
    EXPECT_EQ(1, w.find<uikit::TabLayout>("main_tablayout")->currentIndex()) << "the progress page";
    EXPECT_EQ(360, height());
    EXPECT_EQ("0%", textOf("install_label"));
    EXPECT_EQ("skin/backgroud_complete.png", w.findControl("backgroudlayout")->bkImage());
    EXPECT_TRUE(host.hasTimer(w, InstallUIMainWnd::kSlideTimerId));
    w.StopSlideTimer();
    EXPECT_FALSE(host.hasTimer(w, InstallUIMainWnd::kSlideTimerId));
}

}  // namespace
