// The GTK host on a real X server: the window appears, xdotool clicks a
// button, "click" arrives, and a screenshot is saved. Without a display the
// binary runs itself again on a private Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/XvfbTestMain.h"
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

TEST(GtkSmokeTest, WindowAppearsAndAClickArrives) {
    std::unique_ptr<Host> host = makeGtkHost();
    ASSERT_NE(nullptr, host) << "no X display";
    auto source = makeFolderSkinSource(".");
    PaintedWindow window(*host);
    ASSERT_EQ(1, window.createFromText(*source, R"(<Window size="300,200" caption="0,0,0,40"
            roundcorner="4,4" bkcolor="#FFF4F6F5">
          <Font id="0" name="Sans" size="14" default="true"/>
          <VerticalLayout inset="20,60,20,20" childpadding="10">
            <Label height="30" text="インストール · Установка · Größe" textcolor="#FF333333"/>
            <Button name="smokebtn" height="50" text="Install" bkcolor="#FF30BF78"
                    textcolor="#FFFFFFFF" borderround="4,4"/>
          </VerticalLayout></Window>)",
                                       "Smoke"));
    std::vector<std::string> clicks;
    window.onNotification("click", [&](const Notification& n) {
        clicks.push_back(n.senderName());
        host->quit(0);
    });
    window.move(100, 100);
    window.show(true);

    const Rect button = window.findControl("smokebtn")->pos();
    const int x = 100 + (button.left + button.right) / 2;
    const int y = 100 + (button.top + button.bottom) / 2;
    // Beside the test binary, in the build folder.
    const std::string shot = uikit_testing::besideTestBinary("uikit_gtk_smoke.png");
    bool screenshotSaved = false;
    uint32_t buttonPixel = 0;
    std::thread clicker;
    // Once the window has painted (and the frame reached the X server): a
    // screenshot, then a click through the X server.
    afterFirstFrame(window, [&] {
        if (uikit_testing::Pixbuf pixbuf =
                uikit_testing::screenshot(100, 100, 300, 200, shot, screenshotSaved))
            buttonPixel = uikit_testing::rgbAt(pixbuf.get(), button.left + 5, y - 100);
        clicker = uikit_testing::clickInBackground(x, y);
    });
    afterMs(30000, [&] { host->quit(1); });
    const int code = host->run();
    if (clicker.joinable())
        clicker.join();
    EXPECT_EQ(0, code) << "no click within 30 seconds";
    EXPECT_EQ(std::vector<std::string>{"smokebtn"}, clicks);
    EXPECT_TRUE(screenshotSaved) << shot;
    EXPECT_EQ(0x30BF78u, buttonPixel) << "the button was painted";
}

// A dialog that closes itself with 5 on its third timer tick.
class TickingDialog : public Window {
  public:
    using Window::Window;
    int ticks = 0;

  protected:
    void initWindow() override { setTimer(1000, 30); }
    void onTimer(int) override {
        if (++ticks == 3)
            close(5);
    }
};

TEST(GtkSmokeTest, ModalLoopTimersAndPostedTasksRunOnTheGlibLoop) {
    std::unique_ptr<Host> host = makeGtkHost();
    ASSERT_NE(nullptr, host) << "no X display";
    auto source = makeFolderSkinSource(".");
    Window owner(*host);
    ASSERT_EQ(
        1, owner.createFromText(*source, R"(<Window size="200,100"><Control/></Window>)", "Owner"));
    owner.show(false);
    // Tasks posted by a worker run in order, even while a modal loop runs.
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            host->post([&order, i] { order.push_back(i); });
    });
    int modalCode = -1;
    bool ownerDisabled = false;
    host->post([&] {
        TickingDialog dialog(*host);
        ASSERT_EQ(1, dialog.createFromText(*source, R"(<Window size="100,50"><Control/></Window>)",
                                           "Dialog", &owner));
        dialog.centerWindow();
        host->post([&] { ownerDisabled = !owner.native()->isEnabled(); });
        modalCode = dialog.runModal();
        worker.join();
        host->post([&] { host->quit(9); });
    });
    afterMs(30000, [&] { host->quit(1); });
    EXPECT_EQ(9, host->run());
    EXPECT_EQ(5, modalCode);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.native()->isEnabled());
    ASSERT_EQ(200u, order.size());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(i, order[static_cast<size_t>(i)]);
}

// quit() from another thread while a system dialog runs its own loop: the
// dialog ends as cancelled, every loop around it ends, run() returns quit's
// code, and dialogs asked for afterwards return at once.
TEST(GtkSmokeTest, QuitEndsOpenSystemDialogsAndTheLoopsAroundThem) {
    struct Case {
        const char* what;
        bool insideModalWindow;
        bool folderChooser;
    };
    for (const Case& c : {Case{"folder chooser", false, true}, Case{"message box", false, false},
                          Case{"folder chooser over a modal window", true, true},
                          Case{"message box over a modal window", true, false}}) {
        std::unique_ptr<Host> host = makeGtkHost();
        ASSERT_NE(nullptr, host) << "no X display";
        auto source = makeFolderSkinSource(".");
        Window owner(*host);
        ASSERT_EQ(1, owner.createFromText(*source, R"(<Window size="200,100"><Control/></Window>)",
                                          "Owner"));
        owner.show(false);
        std::vector<std::string> steps;
        std::string folder = "/tmp";
        // Opens the dialog with a thread asking for quit: its request can only
        // run inside the dialog's own loop, since this task holds the loop.
        auto openDialog = [&] {
            std::thread quitter([&] { host->quit(3); });
            if (c.folderChooser)
                steps.push_back(host->chooseFolder(&owner, "Install to", folder) ? "chosen"
                                                                                 : "cancelled");
            else
                host->messageBox(&owner, "error", "CreateProcess failed (2)"), steps.push_back("box");
            quitter.join();
        };
        Window dialog(*host);
        host->post([&] {
            if (!c.insideModalWindow) {
                openDialog();
                return;
            }
            ASSERT_EQ(1, dialog.createFromText(
                             *source, R"(<Window size="100,50"><Control/></Window>)", "Dialog",
                             &owner));
            host->post(openDialog);
            steps.push_back("modal " + std::to_string(dialog.runModal()));
        });
        const guint guard = g_timeout_add_full(
            G_PRIORITY_DEFAULT, 30000,
            [](gpointer p) -> gboolean {
                static_cast<Host*>(p)->quit(1);
                return G_SOURCE_REMOVE;
            },
            host.get(), nullptr);
        EXPECT_EQ(3, host->run()) << c.what;
        g_source_remove(guard);
        std::vector<std::string> expected{c.folderChooser ? "cancelled" : "box"};
        if (c.insideModalWindow)
            expected.push_back("modal 0");
        EXPECT_EQ(expected, steps) << c.what;
        EXPECT_EQ("/tmp", folder) << c.what;
        EXPECT_FALSE(host->chooseFolder(&owner, "Install to", folder)) << c.what;
        if (dialog.isCreated())
            dialog.close();
    }
}

}  // namespace
}  // namespace uikit

int main(int argc, char** argv) {
    return testing_support::runTestsOnADisplay(argc, argv);
}
