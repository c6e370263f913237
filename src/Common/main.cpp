// Process entry point of the installer: the "debug" console, one copy per
// user, the firewall exception, the main window and its loop. The exit code
// is 0 on every path.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/DebugConsole.h"
#include "platform/ExecutablePath.h"
#include "platform/KnownFolders.h"
#include "platform/SingleInstance.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/resources/SkinArchive.h"
#include "src/support/CUserLog.h"
#include "src/support/FirewallException.h"
#include "src/support/Logging.h"
#include "uikit/Host.h"
#include "uikit/KitLog.h"
#include "uikit/SkinSource.h"
#include "uikit/gtk/GtkHost.h"

namespace {

// The longest executable path the firewall request is given.
constexpr size_t kFirewallPathCharacters = 255;

// A workflow thread and its download workers may still be running (the user
// quit during the download, or answered a failure with quit), and they use
// the window, the run log and the reporter. Exit handlers and static
// destructors would free those under them, so the process ends abruptly,
// after the reporter has had its time to deliver and the run log is flushed.
[[noreturn]] void endProcessUnderRunningThreads() {
    CUserLog::Instance().Stop();
    el::Loggers::flushAll();
    std::fflush(stdout);
    std::_Exit(0);
}

// The window's controls and the raise request of a later copy.
void runMainWindow(uikit::Host& host, platform::SingleInstance& instance) {
    const platform::ZipArchive* archive = resources::skinArchive();
    if (archive == nullptr) {
        LOG(INFO) << " The skin archive cannot be read";
        return;
    }
    const std::unique_ptr<uikit::SkinSource> skin = uikit::makeArchiveSkinSource(*archive);
    InstallUIMainWnd window(host, *skin);
    if (window.Create() != 1)
        return;
    window.centerWindow();
    window.show(true);
    instance.listen([&window] {
        window.post([&window] {
            if (window.native() != nullptr)
                window.native()->raise();
        });
    });
    host.run();
    instance.stop();
    endProcessUnderRunningThreads();
}

}  // namespace

int main(int argc, char** argv) {
    platform::setUpDebugConsole(argc == 2 && std::string(argv[1]) == "debug");
    // The window kit's diagnostics join the run log.
    uikit::setLogSink([](uikit::LogLevel level, const std::string& line) {
        if (level == uikit::LogLevel::Error)
            LOG(ERROR) << line;
        else
            LOG(INFO) << line;
    });
    std::printf("test\n");
    std::fflush(stdout);

    // One copy per user and machine-state folder: the state folder holds the
    // registry store the copy works with, so installers pointed at different
    // state folders (tests, demos) never meet.
    const std::string stateKey =
        std::to_string(std::hash<std::string>{}(platform::machineStateFolder()) % 1000000007u);
    platform::SingleInstance instance(std::string(InstallUIMainWnd::kClassName) + "." + stateKey);
    if (instance.claim() == platform::InstanceRole::Second)
        return 0;

    AddFirewallException(
        platform::truncatePath(platform::ownExecutablePath(), kFirewallPathCharacters));

    std::unique_ptr<uikit::Host> host = uikit::makeGtkHost();
    if (!host)
        return 0;
    // GTK takes the whole locale from the environment; numbers in files and
    // logs stay in the C form (texts shown to the user format their own).
    std::setlocale(LC_NUMERIC, "C");
    runMainWindow(*host, instance);
    return 0;
}
