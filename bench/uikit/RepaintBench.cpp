// Full repaint of the installer's main window (650 x 560, settings page
// open: text in several fonts, PNG images, a combo, an edit) with the
// headless host. Target: under 16 ms per frame.
//
//   uikit_repaint_bench [<skin folder>] [<frames>]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "uikit/SkinSource.h"
#include "uikit/TabLayout.h"
#include "uikit/Window.h"
#include "uikit/headless/HeadlessHost.h"

int main(int argc, char** argv) {
    const std::string skin = argc > 1 ? argv[1] : COPPERLEAF_SOURCE_SKIN;
    // At least one frame, so the sorted times are never empty and the median and p95 indexes stay
    // valid; text atoi reads as 0 becomes 1.
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    auto source = uikit::makeFolderSkinSource(skin);
    uikit::HeadlessHost host;
    uikit::Window window(host);
    const auto buildStart = std::chrono::steady_clock::now();
    const int built = window.create(*source, "InstallMainWnd.xml", "bench");
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart)
            .count();
    if (built != 1) {
        std::fprintf(stderr, "cannot build %s/InstallMainWnd.xml\n", skin.c_str());
        return 2;
    }
    window.resize(650, 560);
    // Opens the second tab, the settings page, when the layout exists; otherwise the default page
    // is painted.
    if (auto* panel = window.find<uikit::TabLayout>("set_layout"))
        panel->selectItem(1);
    window.show(false);
    const auto firstStart = std::chrono::steady_clock::now();
    // Timed apart from the loop so loading images and fonts does not inflate the per-frame
    // figures.
    host.render(window);  // the first frame also loads the images and the fonts
    const double firstMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstStart)
            .count();
    std::printf("markup to controls %.1f ms, first frame (images and fonts loaded) %.1f ms\n",
                buildMs, firstMs);

    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        host.render(window);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Sorting lets the median and p95 be read by index, and the maximum from the back.
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    const double median = ms[ms.size() / 2];
    // With 300 frames p95 is ms[285]; with one frame both indexes give ms[0].
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf(
        "full repaint 650x560: frames %d, mean %.2f ms, median %.2f ms, p95 %.2f ms, "
        "max %.2f ms (target < 16 ms): %s\n",
        frames, sum / frames, median, p95, ms.back(), p95 < 16.0 ? "PASS" : "FAIL");
    // Pass or fail rests on p95 alone, so a few slow frames cannot fail the run.
    return p95 < 16.0 ? 0 : 1;
}
