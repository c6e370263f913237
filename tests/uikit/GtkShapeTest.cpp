// A transparent skin on an X server without a compositor (Xvfb): the window
// is cut to the pixels its skin paints, so what lies behind shows through
// and takes the clicks outside them. Uses the launch splash's own skin.
// Runs in the GTK smoke test's binary (its main starts a private Xvfb).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "uikit/Control.h"
#include "uikit/SkinSource.h"
#include "uikit/Window.h"
#include "uikit/gtk/GtkHost.h"

extern char** environ;

namespace uikit {
namespace {

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void later(guint ms, std::function<void()> task) {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

class PaintedWindow : public Window {
  public:
    using Window::Window;
    bool painted = false;

  protected:
    void onPainted(cairo_t*, const Rect&) override { painted = true; }
};

uint32_t rgbAt(GdkPixbuf* pixbuf, int x, int y) {
    const guchar* px = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                       x * gdk_pixbuf_get_n_channels(pixbuf);
    return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
}

TEST(GtkShapeTest, TransparentSkinWithoutCompositorIsCutToItsPixels) {
    std::unique_ptr<Host> host = makeGtkHost();
    ASSERT_NE(nullptr, host) << "no X display";
    if (gdk_screen_is_composited(gdk_screen_get_default()))
        GTEST_SKIP() << "a compositor shows per-pixel alpha; nothing is cut";
    auto blank = makeFolderSkinSource(".");
    // A blue window behind, one button over all of it.
    Window behind(*host);
    ASSERT_EQ(1, behind.createFromText(*blank, R"(<Window size="400,400">
          <Button name="behind" bkcolor="#FF2040C0"/></Window>)",
                                       "Behind"));
    std::vector<std::string> clicks;
    behind.onNotification("click", [&](const Notification& n) {
        clicks.push_back(n.senderName());
        host->quit(0);
    });
    behind.move(50, 50);
    behind.show(false);

    auto skin = makeFolderSkinSource(SOURCE_ROOT "/skin");
    PaintedWindow splash(*host);
    ASSERT_EQ(1, splash.create(*skin, "transWnd.xml", "Splash"));
    splash.move(90, 90);
    splash.show(true);

    const std::string shot = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                              "uikit_gtk_splash_shape.png")
                                 .string();
    bool saved = false;
    uint32_t corner = 0;
    uint32_t centre = 0;
    std::thread clicker;
    std::function<void()> whenPainted = [&] {
        if (!splash.painted) {
            later(50, whenPainted);
            return;
        }
        later(300, [&] {
            GdkPixbuf* pixbuf =
                gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 90, 90, 320, 320);
            if (pixbuf != nullptr) {
                saved = gdk_pixbuf_save(pixbuf, shot.c_str(), "png", nullptr, nullptr);
                corner = rgbAt(pixbuf, 6, 6);
                centre = rgbAt(pixbuf, 160, 60);
                g_object_unref(pixbuf);
            }
            // A click on the splash's empty corner reaches the window behind.
            clicker = std::thread([] {
                run({"xdotool", "mousemove", "--sync", "96", "96", "click", "1"});
            });
        });
    };
    later(50, whenPainted);
    // The splash drags where it is pressed and raises no click: a click that
    // reaches it ends the wait here.
    later(10000, [&] { host->quit(1); });
    const int code = host->run();
    if (clicker.joinable())
        clicker.join();
    EXPECT_EQ(0, code) << "no click reached the window behind";
    EXPECT_TRUE(saved) << shot;
    EXPECT_EQ(0x2040C0u, corner) << std::hex << corner << ": the corner shows the window behind";
    EXPECT_NE(0x2040C0u, centre) << "the card is drawn";
    EXPECT_EQ(std::vector<std::string>{"behind"}, clicks);
}

}  // namespace
}  // namespace uikit
