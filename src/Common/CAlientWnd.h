// The launch splash: a small transparent window that plays a two-layer frame
// animation around the product logo while a thread of its own starts the
// installed product; about a second later the installer process ends.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "uikit/Window.h"

class InstallUIMainWnd;
namespace platform {
class Clock;
class ProcessLauncher;
}  // namespace platform
namespace uikit {
class Control;
}

// What the splash takes from the machine. Null: the process's own. The
// launch thread sleeps on the clock, so it must be usable from any thread.
struct SplashServices {
    platform::ProcessLauncher* launcher = nullptr;
    platform::Clock* clock = nullptr;
};

class CAlientWnd : public uikit::Window {
  public:
    static constexpr const char* kClassName = "CALIENTWND_UI_Frame";
    static constexpr const char* kTitle = "alientWnd";
    static constexpr const char* kSkinFile = "transWnd.xml";
    static constexpr int kAnimationTimerId = 1000;
    static constexpr uint32_t kAnimationMs = 150;
    // The end of the splash (WM_USER+2): ends the process.
    static constexpr int kEndMessage = 1026;
    // The launch thread's waits before and after starting the product.
    static constexpr uint32_t kLaunchDelayMs = 1000;

    // `commandLine` is the product's program path in double quotes (further
    // blank-separated arguments are passed on); `version` is Software_version.
    // `mainWindow` must outlive the splash.
    CAlientWnd(InstallUIMainWnd& mainWindow, std::string commandLine, const std::string& version,
               SplashServices services = {});
    // Waits for the launch thread.
    ~CAlientWnd() override;

    // Builds the window from the skin, centres it on the screen, shows it and
    // runs it modally; set-up starts the animation and the launch thread. The
    // end message ends the process through host().endProcess(0); Show returns
    // (0) only when that ending was replaced (tests). Without its markup the
    // splash is skipped: the product is started on this thread, then the end.
    int Show();
    // What a window message does, on the UI thread (kEndMessage only).
    void HandleMessage(int message);

    const std::string& commandLine() const { return commandLine_; }
    // Software_version up to its third "." (all of it when it has fewer).
    const std::string& version() const { return version_; }

    // The images of animation tick `n` (the frame counter after the tick,
    // from 1): inner "skin/gif/1..9.png" in turn; outer
    // "skin/light_gif/<n mod 12 + 1>.png" while n < 24, then "" (cleared).
    struct Frames {
        std::string inner;
        std::string outer;
    };
    static Frames framesForTick(uint32_t n);
    // The process-wide frame counter: 0 at process start, +1 per tick of any splash.
    static uint32_t frameCounter();

    // The product's program (the text in the leading double quotes, or up to
    // the first blank), its further arguments, and its working folder: the
    // text after the opening quote up to and including the last "/".
    // False for an empty program.
    static bool parseCommandLine(const std::string& commandLine, std::string& program,
                                 std::vector<std::string>& arguments, std::string& folder);

  protected:
    void initWindow() override;
    void onTimer(int id) override;

  private:
    // The launch thread: wait, start the product (an "error" box when it
    // cannot be started), wait, post the end.
    void LaunchProduct();
    void StartProduct();
    platform::Clock& clock() const;
    platform::ProcessLauncher& launcher() const;

    uikit::Control* versionLabel_ = nullptr;
    InstallUIMainWnd& mainWindow_;
    std::string commandLine_;
    std::string version_;
    uikit::Control* foreImage_ = nullptr;
    uikit::Control* outImage_ = nullptr;
    SplashServices services_;
    std::thread launchThread_;
};

// Hides `window`, shows the splash for `commandLine` and ends the process in
// it (see CAlientWnd::Show). Uses the main window's launcher and clock.
void runLaunchSplash(InstallUIMainWnd& window, const std::string& commandLine);
