/*
 * Schedules work on the GLib main loop, waits for a window's first paint, reads screen pixels back
 * from the X server and sends clicks through it. afterMs hands GLib a heap copy of the task that
 * runs once and is freed by GLib's destroy callback. afterFirstFrame polls through afterMs, while
 * screenshot and rgbAt read back what was drawn. clickInBackground runs xdotool on its own thread.
 */
#include "tests/uikit/GtkFixture.h"

#include <gdk/gdk.h>

#include <filesystem>
#include <utility>

#include "tests/fixtures/XDisplay.h"

namespace uikit_testing {

// The callback returns G_SOURCE_REMOVE, so the task runs once and GLib then deletes the heap copy
// through the destroy callback.
void afterMs(guint ms, std::function<void()> task) {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void afterFirstFrame(const PaintedWindow& window, std::function<void()> task) {
    // Polled: a window paints from the loop, after the test has set it up.
    afterMs(50, [&window, task = std::move(task)]() mutable {
        if (window.painted)
            afterMs(300, std::move(task));
        else
            afterFirstFrame(window, std::move(task));
    });
}

Pixbuf screenshot(int x, int y, int width, int height, const std::string& pngPath, bool& saved) {
    Pixbuf pixbuf(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height));
    // `saved` is false when the screen could not be read or the PNG could not be written; a pixbuf
    // that could not be saved is still returned.
    saved = pixbuf != nullptr &&
            gdk_pixbuf_save(pixbuf.get(), pngPath.c_str(), "png", nullptr, nullptr);
    return pixbuf;
}

uint32_t rgbAt(GdkPixbuf* pixbuf, int x, int y) {
    // The byte offset is y times the row stride plus x times the channel count; for (2,1) with
    // stride 960 and 3 channels, 966. Any alpha byte is ignored.
    const guchar* px = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                       x * gdk_pixbuf_get_n_channels(pixbuf);
    return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
}

std::thread clickInBackground(int x, int y) {
    return std::thread([x, y] {
        testing_support::xdotool(
            {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    });
}

std::string besideTestBinary(const std::string& name) {
    // /proc/self/exe links to the running binary, so its parent is the test binary's folder.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

}  // namespace uikit_testing
