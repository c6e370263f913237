/*
 * Runs the launch splash: Show builds the window and runs it modally, initWindow starts the
 * animation timer and a launch thread, and each timer tick swaps the two layer images using a
 * counter shared by every splash. The launch thread waits on the clock, starts the product from
 * the parsed command line, waits again and posts kEndMessage to the UI thread. There HandleMessage
 * ends the process. The destructor joins the thread, which captures this.
 */
#include "src/Common/CAlientWnd.h"

#include <cerrno>
#include <utility>

#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "src/CConfigure.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/support/Logging.h"
#include "uikit/Control.h"
#include "uikit/Host.h"

namespace {

// Advanced by every animation tick of every splash; only the UI thread touches it.
uint32_t g_frameCounter = 0;

constexpr uint32_t kInnerFrames = 9;
constexpr uint32_t kOuterFrames = 12;
// From this tick on the outer layer stays empty.
constexpr uint32_t kOuterEndTick = 24;

std::string cutVersion(const std::string& version) {
    size_t at = std::string::npos;
    for (int dots = 0; dots < 3; ++dots) {
        at = version.find('.', at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            return version;
    }
    return version.substr(0, at);
}

// Blank-separated arguments; double quotes group and are removed.
std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool inQuotes = false;
    // Set once an argument has begun, so a lone pair of quotes still yields an empty argument.
    bool any = false;
    for (const char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any)
                out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        out.push_back(current);
    return out;
}

}  // namespace

CAlientWnd::CAlientWnd(InstallUIMainWnd& mainWindow, std::string commandLine,
                       const std::string& version, SplashServices services)
    : Window(mainWindow.host()),
      mainWindow_(mainWindow),
      commandLine_(std::move(commandLine)),
      version_(cutVersion(version)),
      services_(services) {}

CAlientWnd::~CAlientWnd() {
    if (launchThread_.joinable())
        launchThread_.join();
}

platform::Clock& CAlientWnd::clock() const {
    return services_.clock != nullptr ? *services_.clock : platform::systemClock();
}

platform::ProcessLauncher& CAlientWnd::launcher() const {
    return services_.launcher != nullptr ? *services_.launcher : platform::processLauncher();
}

int CAlientWnd::Show() {
    // Without the window the launch runs on this thread, blocking for both waits, and the end
    // message is handled directly instead of posted.
    if (!create(mainWindow_.skin(), kSkinFile, kTitle)) {
        LOG(INFO) << " launch splash: no window, starting the product directly";
        LaunchProduct();
        HandleMessage(kEndMessage);
        return 0;
    }
    centerOnScreen();
    show(true);
    return runModal();
}

void CAlientWnd::initWindow() {
    versionLabel_ = findControl("version");
    foreImage_ = findControl("foreImage");
    outImage_ = findControl("outImage");
    // The version is worked out but, as the product's own window shows it,
    // the splash keeps its label empty.
    if (versionLabel_ != nullptr)
        versionLabel_->setText(std::string());
    setTimer(kAnimationTimerId, kAnimationMs);
    launchThread_ = std::thread([this] {
        LaunchProduct();
        // Posting rather than calling keeps HandleMessage, and the window it may close, on the UI
        // thread.
        post([this] { HandleMessage(kEndMessage); });
    });
}

void CAlientWnd::onTimer(int) {
    // Pre-increment makes the first tick n = 1. The counter is never reset, so a later splash in
    // the same process starts where the last one stopped. Once n is past kOuterEndTick, its outer
    // layer is already empty.
    const uint32_t n = ++g_frameCounter;
    const Frames frames = framesForTick(n);
    if (foreImage_ != nullptr)
        foreImage_->setBkImage(frames.inner);
    if (outImage_ != nullptr)
        outImage_->setBkImage(frames.outer);
}

void CAlientWnd::HandleMessage(int message) {
    if (message != kEndMessage)
        return;
    host().endProcess(0);
    // Only reached when the ending was replaced (tests): end the modal run.
    if (isCreated())
        close(0);
}

CAlientWnd::Frames CAlientWnd::framesForTick(uint32_t n) {
    Frames frames;
    // The inner frame cycles 1..9: n = 9 gives 9.png and n = 10 wraps to 1.png. The outer frame
    // runs one ahead modulo 12: n = 1 gives 2.png and n = 12 gives 1.png. From n = 24 the outer
    // name is empty, which clears that image.
    frames.inner = "skin/gif/" + std::to_string((n - 1) % kInnerFrames + 1) + ".png";
    if (n < kOuterEndTick)
        frames.outer = "skin/light_gif/" + std::to_string(n % kOuterFrames + 1) + ".png";
    return frames;
}

uint32_t CAlientWnd::frameCounter() {
    return g_frameCounter;
}

bool CAlientWnd::parseCommandLine(const std::string& commandLine, std::string& program,
                                  std::vector<std::string>& arguments, std::string& folder) {
    const size_t begin = commandLine.find_first_not_of(" \t");
    program.clear();
    arguments.clear();
    folder.clear();
    if (begin == std::string::npos)
        return false;
    size_t rest = 0;
    // A quoted program ends at the next quote; with none, the whole rest is the program and no
    // arguments follow. Example: "/opt/app/run" -x gives program /opt/app/run, argument -x and
    // folder /opt/app/. Without a slash the folder stays empty.
    if (commandLine[begin] == '"') {
        const size_t close = commandLine.find('"', begin + 1);
        program = commandLine.substr(
            begin + 1, close == std::string::npos ? std::string::npos : close - begin - 1);
        rest = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        const size_t blank = commandLine.find_first_of(" \t", begin);
        program = commandLine.substr(
            begin, blank == std::string::npos ? std::string::npos : blank - begin);
        rest = blank == std::string::npos ? commandLine.size() : blank;
    }
    arguments = splitArguments(commandLine.substr(rest));
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos)
        folder = program.substr(0, slash + 1);
    return !program.empty();
}

void CAlientWnd::LaunchProduct() {
    clock().sleepMs(kLaunchDelayMs);
    StartProduct();
    clock().sleepMs(kLaunchDelayMs);
}

void CAlientWnd::StartProduct() {
    std::string program;
    std::string folder;
    std::vector<std::string> arguments;
    // ENOENT is reported when no program can be parsed; otherwise the code starts at 0 and carries
    // whatever the launcher leaves in it.
    int error = ENOENT;
    if (parseCommandLine(commandLine_, program, arguments, folder)) {
        error = 0;
        if (launcher().start(program, arguments, folder, error) != nullptr)
            return;
    }
    LOG(INFO) << " CreateProcess failed (" << error << ") " << commandLine_;
    host().messageBox(nullptr, "error", "CreateProcess failed (" + std::to_string(error) + ")");
}

void runLaunchSplash(InstallUIMainWnd& window, const std::string& commandLine) {
    SplashServices services;
    services.launcher = window.services().launcher;
    services.clock = window.services().clock;
    // Without a configuration the version is empty. The main window is hidden first, and Show
    // normally ends the process, so code after it does not run.
    const CConfigure* config = window.configuration();
    window.hide();
    CAlientWnd splash(window, commandLine, config != nullptr ? config->Software_version : "",
                      services);
    splash.Show();
}
