// The real main window, built from the packed skin archive on a headless
// host, with everything it would take from the machine moved into a
// temporary folder:
//   - usage events go to a queue-only CUserLog (no client, no worker); read
//     them with events() / actions();
//   - temporary folder  <temp>/tmp    (the working folder and run log go here)
//   - program files     <temp>/programs
//   - registry store    <temp>/state/registry
//   - the configuration server is never asked (the embedded configuration is used);
//   - the user's interface language is the one given to createWindow();
//   - no service manager is reachable (StopProductService sees "no bus");
//   - Install records the workflow start instead of starting a thread, and
//     Start records the product command line instead of showing the splash.
// Change `services` before createWindow() to replace any of these.
//
// Usage:
//   class MyTest : public windows_testing::MainWndFixture {};
//   TEST_F(MyTest, Something) {
//       InstallUIMainWnd& w = createWindow(1031);  // German
//       click("install_setting");
//       EXPECT_EQ(actions().back(), "DownloadSetting");
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/support/CUserLog.h"
#include "tests/TempFolder.h"
#include "uikit/SkinSource.h"
#include "uikit/headless/HeadlessHost.h"

namespace windows_testing {

// A service manager that cannot be reached (as without a system bus).
class NoServiceManager : public platform::ServiceManager {
  public:
    std::unique_ptr<platform::ServiceManagerConnection> connect() override { return nullptr; }
};

class MainWndFixture : public ::testing::Test {
  protected:
    static constexpr uint16_t kAmericanEnglish = 1033;

    MainWndFixture();
    ~MainWndFixture() override;

    // Builds the window (its set-up runs inside), shows it, runs the posted
    // messages and returns it. Fails the test when the window cannot be built.
    InstallUIMainWnd& createWindow(uint16_t uiLanguage = kAmericanEnglish);

    // Clicks a control the way a user would (it must be shown and enabled),
    // then runs what the click posted. False when the control cannot be clicked.
    // A quit posted by the click is run too, and a later host.run() no longer
    // sees it: to check a quit, use host.click() and then host.run().
    bool click(const std::string& name);
    // Runs the tasks posted to the UI thread so far.
    void runPosted() { host.runPending(); }

    // The events queued so far, oldest first; their actions alone.
    std::vector<UsageEvent> events() { return userLog.QueuedEvents(); }
    std::vector<std::string> actions();
    // Empties the queue (so a test sees only what follows).
    void clearEvents();

    // The text of a control of the window ("" when it is missing).
    std::string textOf(const std::string& name) const;

    testing_support::TempFolder temp;
    const std::string tempFolder;
    const std::string programFiles;
    const std::string stateFolder;
    uikit::HeadlessHost host;
    std::unique_ptr<uikit::SkinSource> skin;
    CUserLog userLog;
    std::unique_ptr<platform::RegistryStore> registry;
    NoServiceManager noServices;
    MainWndServices services;
    // What the recording seams saw.
    int workflowStarts = 0;
    std::vector<std::string> productCommands;
    std::unique_ptr<InstallUIMainWnd> window;
};

}  // namespace windows_testing
