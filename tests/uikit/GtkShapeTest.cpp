// A transparent skin on an X server without a compositor (Xvfb): the window
// is cut to the pixels its skin paints, so what lies behind shows through
// and takes the clicks outside them. Uses the launch splash's own skin.
// Runs in the GTK smoke test's binary (its main starts a private Xvfb).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/uikit/GtkFixture.h"
#include "uikit/Control.h"
#include "uikit/SkinSource.h"
#include "uikit/Window.h"
#include "uikit/gtk/GtkHost.h"

namespace uikit {
namespace {

using uikit_testing::afterFirstFrame;
using uikit_testing::afterMs;
using uikit_testing::PaintedWindow;
using uikit_testing::rgbAt;
using uikit_testing::screenshot;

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

    const std::string shot = uikit_testing::besideTestBinary("uikit_gtk_splash_shape.png");
    bool saved = false;
    uint32_t corner = 0;
    uint32_t centre = 0;
    std::thread clicker;
    // Both windows' frames reach the X server in their own time: the screen
    // is read again until it shows the cut (at most about 5 s).
    int looks = 0;
    std::function<void()> look = [&] {
        if (uikit_testing::Pixbuf pixbuf = screenshot(90, 90, 320, 320, shot, saved)) {
            corner = rgbAt(pixbuf.get(), 6, 6);
            centre = rgbAt(pixbuf.get(), 160, 60);
        }
        if ((corner != 0x2040C0u || centre == 0x2040C0u) && ++looks < 50) {
            afterMs(100, look);
            return;
        }
        // A click on the splash's empty corner reaches the window behind.
        clicker = uikit_testing::clickInBackground(96, 96);
    };
    afterFirstFrame(splash, look);
    // The splash drags where it is pressed and raises no click: a click that
    // reaches it ends the wait here.
    afterMs(10000, [&] { host->quit(1); });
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
