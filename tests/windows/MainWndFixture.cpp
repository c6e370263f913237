/*
 * Sets up a headless host and a service table that points each machine-facing seam at test folders
 * or recorders, then builds and shows the real window on demand. The constructor creates the three
 * folders, loads the skin from the packed archive when one exists, and opens a file-backed
 * registry store. createWindow installs the language seam before it constructs the window, so
 * `services` must be changed before that call to have any effect. The helpers then act on
 * `window`, and the destructor drops it first.
 */
#include "tests/windows/MainWndFixture.h"

#include <filesystem>

#include "src/resources/SkinArchive.h"
#include "uikit/Control.h"

namespace windows_testing {

MainWndFixture::MainWndFixture()
    : tempFolder(temp / "tmp"), programFiles(temp / "programs"), stateFolder(temp / "state") {
    std::filesystem::create_directories(tempFolder);
    std::filesystem::create_directories(programFiles);
    std::filesystem::create_directories(stateFolder);
    const platform::ZipArchive* archive = resources::skinArchive();
    // Without an archive `skin` stays null, and createWindow then fails the test instead of
    // crashing here.
    if (archive != nullptr)
        skin = uikit::makeArchiveSkinSource(*archive);
    registry = platform::openFileRegistryStore(stateFolder + "/registry");

    services.userLog = &userLog;
    services.clock = &host.clock();
    services.registry = registry.get();
    services.services = &noServices;
    services.queryServer = false;
    services.programFilesFolder = [this] { return programFiles; };
    services.tempFolder = [this](std::string& folder) {
        folder = tempFolder;
        return true;
    };
    services.startWorkflow = [this](InstallUIMainWnd&) { ++workflowStarts; };
    services.startProduct = [this](InstallUIMainWnd&, const std::string& command) {
        productCommands.push_back(command);
    };
}

MainWndFixture::~MainWndFixture() {
    window.reset();  // before the host and the services it borrows
}

InstallUIMainWnd& MainWndFixture::createWindow(uint16_t uiLanguage) {
    EXPECT_NE(skin, nullptr) << "the executable has no skin archive";
    // The language is captured by value, so the seam keeps returning it for the whole life of the
    // window.
    services.uiLanguage = [uiLanguage] { return uiLanguage; };
    window = std::make_unique<InstallUIMainWnd>(host, *skin, services);
    // Create is expected to return 1 when the window is built.
    EXPECT_EQ(1, window->Create());
    window->centerWindow();
    window->show(true);
    // Runs the messages that creation posted, so the returned window is fully set up.
    host.runPending();
    return *window;
}

bool MainWndFixture::click(const std::string& name) {
    const bool clicked = host.click(*window, name);
    host.runPending();
    return clicked;
}

std::vector<std::string> MainWndFixture::actions() {
    std::vector<std::string> names;
    for (const UsageEvent& event : userLog.QueuedEvents())
        names.push_back(event.action);
    return names;
}

void MainWndFixture::clearEvents() {
    UsageEvent ignored;
    // Drains the queue by taking events until TakeOldest reports that it is empty.
    while (userLog.TakeOldest(ignored)) {
    }
}

std::string MainWndFixture::textOf(const std::string& name) const {
    // Before createWindow, or after `window` is reset, there is no window and the text is empty.
    const uikit::Control* control = window ? window->findControl(name) : nullptr;
    return control ? control->text() : std::string();
}

}  // namespace windows_testing
