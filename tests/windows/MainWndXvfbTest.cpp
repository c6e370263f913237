// The installer itself on a real X server: its window opens 650 x 360,
// centred, with its title; the settings button opens it to 560 and closes it;
// a second copy raises the first and ends with 0; Alt+F4 ends the first with
// 0. A screenshot of each state is written beside this test binary.
// Without a display the binary runs itself again under a private Xvfb.
#include <filesystem>

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/XDisplay.h"
#include "tests/fixtures/XvfbTestMain.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Control.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::WindowGeometry;
using testing_support::xdotool;

constexpr const char kTitle[] = "Copperleaf Salvage Setup";

// The headless window gives the controls' places; the real program is
// driven by the pointer and keyboard through the X server.
class MainWndXvfbTest : public windows_testing::MainWndFixture {
  protected:
    std::vector<std::string> installerEnvironment() const {
        return {"TMPDIR=" + tempFolder,
                "COPPERLEAF_STATE_DIR=" + stateFolder,
                "COPPERLEAF_PROGRAM_FILES=" + programFiles,
                "COPPERLEAF_SOFTWARE_LOG_URL=http://127.0.0.1:1/softwarelog.txt",
                "COPPERLEAF_LOG_SERVER_URL=http://127.0.0.1:1",
                "COPPERLEAF_COLLECTOR_URL=http://127.0.0.1:1/collect",
                "COPPERLEAF_GEOLOCATION_URL=http://127.0.0.1:1/geolocation/csv",
                "LC_ALL=en_US.UTF-8"};
    }

    std::unique_ptr<ChildProcess> startInstaller(const std::string& log) const {
        return std::make_unique<ChildProcess>(std::vector<std::string>{COPPERLEAF_SETUP_PATH},
                                              installerEnvironment(), temp / log);
    }

    static std::string besideTest(const std::string& name) {
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
    }

    // Waits for the window's height; returns its geometry then.
    static WindowGeometry geometryWithHeight(const std::string& id, int height) {
        WindowGeometry g;
        testing_support::waitUntil(
            [&] { return testing_support::windowGeometry(id, g) && g.height == height; }, 10s);
        return g;
    }

    // Clicks the centre of a control of the real window at `origin`.
    void clickControl(const WindowGeometry& origin, const std::string& name) {
        const uikit::Rect r = window->findControl(name)->pos();
        xdotool({"mousemove", "--sync", std::to_string(origin.x + (r.left + r.right) / 2),
                 std::to_string(origin.y + (r.top + r.bottom) / 2), "click", "1"});
    }
};

TEST_F(MainWndXvfbTest, OpensCentredOpensItsPanelRaisesForASecondCopyAndClosesWithAltF4) {
    createWindow();  // the same markup, headless: where the controls are
    window->layoutIfNeeded();

    auto first = startInstaller("first.log");
    ASSERT_TRUE(first->started());
    const std::string id = testing_support::waitForWindow(kTitle, first->pid(), 60s);
    ASSERT_FALSE(id.empty()) << "no window titled \"" << kTitle << "\"";

    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(testing_support::screenSize(screenWidth, screenHeight));
    WindowGeometry g = geometryWithHeight(id, 360);
    EXPECT_EQ(650, g.width);
    EXPECT_EQ(360, g.height);
    EXPECT_NEAR((screenWidth - 650) / 2, g.x, 1);
    EXPECT_NEAR((screenHeight - 360) / 2, g.y, 1);
    usleep(300000);  // the first frame reaches the server
    EXPECT_TRUE(testing_support::saveScreenshot(besideTest("mainwnd_start.png"), g));

    // The settings button opens the panel downwards and closes it again.
    clickControl(g, "install_setting");
    WindowGeometry open = geometryWithHeight(id, 560);
    EXPECT_EQ(560, open.height);
    EXPECT_EQ(g.x, open.x);
    EXPECT_EQ(g.y, open.y);
    usleep(300000);
    EXPECT_TRUE(testing_support::saveScreenshot(besideTest("mainwnd_settings.png"), open));
    clickControl(g, "install_setting");
    EXPECT_EQ(360, geometryWithHeight(id, 360).height);

    // Hidden (as a minimised window is), then a second start: the first copy
    // shows itself again with the focus, the second ends with 0.
    xdotool({"windowunmap", "--sync", id});
    auto second = startInstaller("second.log");
    EXPECT_EQ(0, second->wait(30s));
    EXPECT_FALSE(testing_support::waitForWindow(kTitle, first->pid(), 10s).empty())
        << "the first copy's window came back";
    EXPECT_TRUE(testing_support::waitUntil([&] { return xdotool({"getwindowfocus"}) == id; }, 10s))
        << "the first copy has the focus";
    usleep(300000);
    EXPECT_TRUE(testing_support::saveScreenshot(besideTest("mainwnd_raised.png"), g));

    // Alt+F4 ends the program at once, with 0.
    xdotool({"key", "alt+F4"});
    EXPECT_EQ(0, first->wait(30s));
}

}  // namespace

int main(int argc, char** argv) {
    return testing_support::runTestsOnADisplay(argc, argv);
}
