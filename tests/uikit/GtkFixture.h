// Helpers for tests of the GTK host on a real X server: tasks run later on
// the GLib loop, a window that tells when it has painted, the screen read
// back from the server, and clicks sent through it.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "uikit/Window.h"

namespace uikit_testing {

// Runs `task` once on the GLib loop after `ms` milliseconds.
void afterMs(guint ms, std::function<void()> task);

// Remembers that it has painted at least once.
class PaintedWindow : public uikit::Window {
  public:
    using Window::Window;
    bool painted = false;

  protected:
    void onPainted(cairo_t*, const uikit::Rect&) override { painted = true; }
};

// Runs `task` on the GLib loop once `window` has painted and its frame has
// had 300 ms to reach the X server. `window` must outlive the loop's run.
void afterFirstFrame(const PaintedWindow& window, std::function<void()> task);

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// The screen area at (x, y) of `width` x `height` as the X server shows it,
// also written as a PNG file to `pngPath`; `saved` tells whether it was.
// Null (and `saved` false) when the screen could not be read.
Pixbuf screenshot(int x, int y, int width, int height, const std::string& pngPath, bool& saved);

// The colour of one pixel of `pixbuf` as 0xRRGGBB.
uint32_t rgbAt(GdkPixbuf* pixbuf, int x, int y);

// Moves the pointer to (x, y) on the screen and clicks its first button
// through the X server, on a thread of its own: the click only arrives while
// the UI loop runs. The caller joins the thread.
std::thread clickInBackground(int x, int y);

// `name` in the folder of the test binary (the build folder), for files
// kept after the run such as screenshots.
std::string besideTestBinary(const std::string& name);

}  // namespace uikit_testing
