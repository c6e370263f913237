// From process start to the first painted frame of the installer's main
// window with the GTK host (no network). Target: under 200 ms. Without a
// display it runs itself again under xvfb-run.
//
//   uikit_first_frame_bench [<skin folder>]
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "uikit/SkinSource.h"
#include "uikit/Window.h"
#include "uikit/gtk/GtkHost.h"

namespace {

// Milliseconds since this process started (from /proc/self/stat, in clock ticks).
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in field 2 may contain spaces or ')', so parsing starts two characters
    // after the last ')', where field 3 begins.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    // Counting from field 3, field 22 is the process's start time in clock ticks since boot; the
    // loop stops early if the line runs out, leaving 0.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            startTicks = std::stoull(field);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // CLOCK_BOOTTIME counts from boot like the start time, so the two can be subtracted; at 100
    // ticks per second a start of 12345 ticks is 123450 ms.
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

class TimedWindow : public uikit::Window {
  public:
    using Window::Window;
    double firstFrameMs = -1;

  protected:
    // Only the first paint is timed: later paints return at once. Quitting the host ends
    // host->run() in main so the result can print.
    void onPainted(cairo_t*, const uikit::Rect&) override {
        if (firstFrameMs >= 0)
            return;
        firstFrameMs = msSinceProcessStart();
        host().quit(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The variable is inherited by the re-executed copy, so it never re-executes itself a second
    // time even if it still has no DISPLAY.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("COPPERLEAF_UNDER_XVFB") == nullptr) {
        setenv("COPPERLEAF_UNDER_XVFB", "1", 1);
        // Starting display number from the process id, 100 to 5099 (pid 12345 gives 2445), so
        // parallel runs are less likely to try the same one.
        std::string first = std::to_string(100 + getpid() % 5000);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("-n"), first.data()};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        // execvp returns only when it fails to start xvfb-run.
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 2;
    }
    const std::string skin = argc > 1 ? argv[1] : COPPERLEAF_SOURCE_SKIN;
    const double atMain = msSinceProcessStart();
    auto host = uikit::makeGtkHost();
    if (!host)
        return 2;
    const double atHost = msSinceProcessStart();
    auto source = uikit::makeFolderSkinSource(skin);
    TimedWindow window(*host);
    if (window.create(*source, "InstallMainWnd.xml", "Copperleaf Salvage Setup") != 1)
        return 2;
    const double atWindow = msSinceProcessStart();
    window.resize(650, 360);
    window.centerWindow();
    window.show(true);
    host->run();
    std::printf(
        "process start to first painted frame: %.1f ms (target < 200 ms): %s\n"
        "  (to main %.1f ms, display and GTK %.1f ms, markup and window %.1f ms, "
        "map and first paint %.1f ms)\n",
        window.firstFrameMs, window.firstFrameMs < 200 ? "PASS" : "FAIL", atMain, atHost - atMain,
        atWindow - atHost, window.firstFrameMs - atWindow);
    // A window that never painted keeps -1, which is below 200 but must still fail.
    return window.firstFrameMs >= 0 && window.firstFrameMs < 200 ? 0 : 1;
}
