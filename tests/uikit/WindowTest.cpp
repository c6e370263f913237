// Window services on the headless host: timers, posted closures, modal
// runs, the process-ending seam, rendering, repaint areas, the image cache.
#include "uikit/Window.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/uikit/KitFixture.h"
#include "uikit/Button.h"
#include "uikit/FontTable.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/TextBlock.h"
#include "uikit/UiThread.h"

namespace uikit {
namespace {

using uikit_testing::pixelAt;
using uikit_testing::RecordingWindow;

class WindowTest : public uikit_testing::KitFixture {};

TEST_F(WindowTest, TimersFollowTheManualClock) {
    auto w = makeWindow(R"(<Window size="10,10"><Control/></Window>)");
    w->setTimer(1000, 150);
    w->setTimer(2000, 7000);
    host.advance(449);
    EXPECT_EQ((std::vector<int>{1000, 1000}), w->timerTicks);
    host.advance(1);
    EXPECT_EQ(3u, w->timerTicks.size());
    w->killTimer(1000);
    EXPECT_FALSE(host.hasTimer(*w, 1000));
    host.advance(3000);
    w->setTimer(2000, 7000);  // setting again restarts the period
    w->timerTicks.clear();
    host.advance(6999);
    EXPECT_TRUE(w->timerTicks.empty());
    host.advance(1);
    EXPECT_EQ((std::vector<int>{2000}), w->timerTicks);
    w->close();
    EXPECT_FALSE(host.hasTimer(*w, 2000));  // closing kills the window's timers
}

TEST_F(WindowTest, ClosuresPostedFromFourThreadsKeepEachThreadsOrder) {
    auto w = makeWindow(R"(<Window size="10,10"><Control/></Window>)");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::pair<int, int>> seen;  // touched only on the UI thread
    std::atomic<int> offUiThread{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                w->post([&, t, i] {
                    if (!isUiThread())
                        ++offUiThread;
                    seen.emplace_back(t, i);
                });
            }
        });
    }
    for (auto& th : threads)
        th.join();
    host.post([&] { host.quit(3); });
    EXPECT_EQ(3, host.run());
    ASSERT_EQ(size_t(kThreads * kPerThread), seen.size());
    EXPECT_EQ(0, offUiThread.load());
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : seen) {
        EXPECT_EQ(next[t], i) << "thread " << t;
        next[t] = i + 1;
    }
}

TEST_F(WindowTest, PostedClosureOfADestroyedWindowIsDropped) {
    auto w = makeWindow(R"(<Window size="10,10"><Control/></Window>)");
    bool ran = false;
    w->post([&] { ran = true; });
    w.reset();
    host.runPending();
    EXPECT_FALSE(ran);
}

// A dialog that closes with the code of the button pressed.
class Dialog : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;
    bool finalMessage = false;

  protected:
    void initWindow() override {
        onNotification(
            "click", [this](const Notification& n) { close(n.senderName() == "btn_yes" ? 1 : 2); });
    }
    void onFinalMessage() override { finalMessage = true; }
};

TEST_F(WindowTest, ModalRunDisablesTheOwnerAndReturnsTheCloseCode) {
    auto owner = makeWindow(R"(<Window size="400,300"><Button name="ownerbtn"/></Window>)");
    owner->centerOnScreen();
    Dialog dialog(host);
    ASSERT_EQ(1, dialog.createFromText(*source, R"(<Window size="200,100"><HorizontalLayout>
        <Button name="btn_yes"/><Button name="btn_no"/></HorizontalLayout></Window>)",
                                       "MSGUIDemo", owner.get()));
    dialog.centerWindow();
    EXPECT_EQ(Rect::fromSize(860, 490, 200, 100), dialog.bounds());  // centred on its owner

    bool ownerEnabledDuringRun = true;
    bool ownerClickRefused = false;
    host.post([&] {
        ownerEnabledDuringRun = owner->native()->isEnabled();
        ownerClickRefused = !host.click(*owner, "ownerbtn");
        host.click(dialog, "btn_yes");
    });
    EXPECT_EQ(1, dialog.runModal());
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(ownerClickRefused);
    EXPECT_TRUE(owner->native()->isEnabled());
    EXPECT_TRUE(dialog.finalMessage);
    EXPECT_FALSE(dialog.isCreated());
    EXPECT_TRUE(owner->log.empty());
}

// An animated window that ends itself after five frames, as a splash does.
class Splash : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;

  protected:
    void initWindow() override { setTimer(1000, 150); }
    void onTimer(int id) override {
        RecordingWindow::onTimer(id);
        if (timerTicks.size() == 5)
            close(7);
    }
};

TEST_F(WindowTest, ModalRunWithOnlyTimersMovesTheClockOnlyWhenTheTestAdvancesIt) {
    Splash splash(host);
    ASSERT_EQ(1, splash.createFromText(
                     *source, R"(<Window size="320,320" bktrans="true"><Control/></Window>)",
                     "alientWnd"));
    const platform::Tick start = host.now();
    platform::Tick beforeAdvance = 0;
    host.post([&] {
        beforeAdvance = host.now();
        host.advance(750);  // from inside the modal loop, on the UI thread
    });
    EXPECT_EQ(7, splash.runModal());
    EXPECT_EQ(start, beforeAdvance);
    EXPECT_EQ(750u, host.now() - start);
    EXPECT_EQ(5u, splash.timerTicks.size());
}

// A dialog with a live timer while a worker floods the loop with posts: the
// clock stands still until the worker advances it, then moves by exactly
// that much, and the timer fires exactly as often as that time allows.
TEST_F(WindowTest, ModalLoopWithATimerAndAPostingWorkerKeepsTheClockStill) {
    Dialog dialog(host);
    ASSERT_EQ(1, dialog.createFromText(*source, R"(<Window size="200,100"><HorizontalLayout>
        <Button name="btn_yes"/><Button name="btn_no"/></HorizontalLayout></Window>)",
                                       "MSGUIDemo"));
    dialog.setTimer(1000, 150);
    const platform::Tick start = host.now();
    std::vector<platform::Tick> seen;  // the clock as posted tasks saw it
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            host.post([&] { seen.push_back(host.now()); });
        for (int i = 0; i < 20; ++i) {  // the loop runs dry between these
            host.invoke([&] { seen.push_back(host.now()); });
            std::this_thread::yield();
        }
        host.advance(450);  // another thread: runs on the UI thread, returns when done
        host.post([&] { host.click(dialog, "btn_no"); });
    });
    EXPECT_EQ(2, dialog.runModal());
    worker.join();
    EXPECT_EQ(2020u, seen.size());
    for (platform::Tick t : seen)
        ASSERT_EQ(start, t);
    EXPECT_EQ(450u, host.now() - start);
    EXPECT_EQ((std::vector<int>{1000, 1000, 1000}), dialog.timerTicks);
}

TEST_F(WindowTest, SleepingOnTheManualClockMovesItByTheStepAndDueTimersFire) {
    auto w = makeWindow(R"(<Window size="10,10"><Control/></Window>)");
    w->setTimer(1000, 100);
    std::thread sleeper([&] {
        host.clock().sleepMs(250);  // any thread: moves the clock, returns at once
        // The loop fires what came due by itself; ask until it has.
        size_t ticks = 0;
        for (int asked = 0; ticks < 2 && asked < 100000; ++asked)
            host.invoke([&] { ticks = w->timerTicks.size(); });
        host.post([&] { host.quit(0); });
    });
    EXPECT_EQ(0, host.run());
    sleeper.join();
    EXPECT_EQ(250u, host.now());
    EXPECT_EQ((std::vector<int>{1000, 1000}), w->timerTicks);  // due at 100 and 200
}

TEST_F(WindowTest, InvokeRunsOnTheUiThreadAndEndProcessUsesTheSeam) {
    auto w = makeWindow(R"(<Window size="10,10"><Control/></Window>)");
    bool onUi = false;
    std::thread worker([&] {
        host.invoke([&] { onUi = isUiThread(); });
        host.messageBox(nullptr, "error", "CreateProcess failed (2)");
        host.post([&] { host.quit(0); });
    });
    host.run();
    worker.join();
    EXPECT_TRUE(onUi);
    ASSERT_EQ(1u, host.messageBoxes().size());
    EXPECT_EQ("CreateProcess failed (2)", host.messageBoxes()[0].second);

    std::thread([&] { host.quit(4); }).join();  // a quit before the loop runs still ends it
    EXPECT_EQ(4, host.run());

    int ended = -1;
    Host::setProcessEnder([&](int code) { ended = code; });
    host.endProcess(0);
    Host::setProcessEnder(nullptr);
    EXPECT_EQ(0, ended);
}

TEST_F(WindowTest, RendersColoursImagesAndCornersToPixels) {
    writePng("skin/green.png", 10, 10, 0xFF00FF00);
    auto w = makeWindow(R"(<Window size="100,60" roundcorner="6,6" bkcolor="#FF102030">
        <HorizontalLayout inset="10,10,10,10" childpadding="10">
          <Control name="red" width="20" bkcolor="#FFFF0000"/>
          <Control name="img" width="20" bkimage="skin\green.png"/>
          <Control name="part" width="20" bkimage="file='skin/green.png' dest='0,0,10,10'"/>
        </HorizontalLayout></Window>)");
    Image image = host.render(*w);
    ASSERT_EQ(100, cairo_image_surface_get_width(image.get()));
    EXPECT_EQ(0u, pixelAt(image.get(), 0, 0));             // rounded corner
    EXPECT_EQ(0xFF102030u, pixelAt(image.get(), 5, 30));   // window background
    EXPECT_EQ(0xFFFF0000u, pixelAt(image.get(), 20, 30));  // bkcolor
    EXPECT_EQ(0xFF00FF00u, pixelAt(image.get(), 50, 30));  // stretched image
    EXPECT_EQ(0xFF00FF00u, pixelAt(image.get(), 75, 15));  // image in its dest
    EXPECT_EQ(0xFF102030u, pixelAt(image.get(), 75, 45));  // outside the dest

    const std::string png = skin / "out.png";
    EXPECT_TRUE(host.renderToPng(*w, png));
    EXPECT_TRUE(std::filesystem::file_size(png) > 100);

    host.setScale(2.0);  // HiDPI: twice the pixels, same layout
    auto big = makeWindow(
        R"(<Window size="100,60"><HorizontalLayout><Control bkcolor="#FFFF0000" padding="50,0,0,0"/></HorizontalLayout></Window>)");
    Image scaled = host.render(*big);
    ASSERT_EQ(200, cairo_image_surface_get_width(scaled.get()));
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(scaled.get(), 98, 60));
    EXPECT_EQ(0xFFFF0000u, pixelAt(scaled.get(), 102, 60));
}

TEST_F(WindowTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // A 10 x 10 image: a 2-pixel red frame around green, stretched to 40 x 40.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 2, 2, 6, 6);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (skin / "frame.png").c_str());
    cairo_surface_destroy(s);
    auto w = makeWindow(R"(<Window size="60,60"><HorizontalLayout inset="10,10,10,10">
        <Control bkimage="file='frame.png' corner='2,2,2,2'"/></HorizontalLayout></Window>)");
    Image image = host.render(*w);
    struct Probe {
        int x, y;
        uint32_t argb;
    };
    for (const Probe& p :
         {Probe{10, 10, 0xFFFF0000}, Probe{11, 30, 0xFFFF0000}, Probe{48, 30, 0xFFFF0000},
          Probe{30, 49, 0xFFFF0000}, Probe{12, 12, 0xFF00FF00}, Probe{30, 30, 0xFF00FF00},
          Probe{47, 47, 0xFF00FF00}, Probe{5, 5, 0xFFFFFFFF}}) {
        EXPECT_EQ(p.argb, pixelAt(image.get(), p.x, p.y)) << p.x << "," << p.y;
    }
}

// Corners wider than the image (or negative) are cut to fit inside it, the
// left and top one first: the window paints instead of crashing the rasteriser.
TEST_F(WindowTest, NineSliceCornersLargerThanTheImageAreKeptInsideIt) {
    writePng("small.png", 4, 4, 0xFF0000FF);
    struct Case {
        const char* corner;
        int x, y;  // a pixel the one piece left covers
    };
    for (const Case& c : {Case{"6,6,6,6", 1, 1}, Case{"-3,2,9,-1", 38, 20},
                          Case{"2147483647,0,0,2147483647", 2, 38}}) {
        auto w = makeWindow(std::string(R"(<Window size="40,40"><HorizontalLayout>)") +
                            R"(<Control bkimage="file='small.png' corner=')" + c.corner +
                            R"('"/></HorizontalLayout></Window>)");
        Image image = host.render(*w);
        EXPECT_EQ(0xFF0000FFu, pixelAt(image.get(), c.x, c.y)) << c.corner;
    }
}

TEST_F(WindowTest, TextRendersGlyphsOfEveryShippedScript) {
    auto w =
        makeWindow(R"(<Window size="300,40"><Font id="0" name="Tahoma" size="16" default="true"/>
        <Label name="t" text="Install" textcolor="#FF000000"/></Window>)");
    Image image = host.render(*w);
    int dark = 0;
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 40; ++y)
            dark += (pixelAt(image.get(), x, y) & 0xFF) < 0x80;
    }
    EXPECT_GT(dark, 20);

    // Every language's own name finds a glyph through the fallback families.
    for (const char* sample :
         {"English", "日本語", "简体中文", "繁體中文", "Español Français Português", "Русский",
          "Deutsch Größe", "العربية"}) {
        PangoLayout* layout = pango_layout_new(sharedPangoContext());
        pango_layout_set_font_description(layout, w->fonts().description(0));
        pango_layout_set_text(layout, sample, -1);
        EXPECT_EQ(0, pango_layout_get_unknown_glyphs_count(layout)) << sample;
        g_object_unref(layout);
    }
}

TEST_F(WindowTest, OnlyTheChangedControlIsRepainted) {
    auto w = makeWindow(R"(<Window size="300,100"><VerticalLayout>
        <Label name="install_label" height="20" text="0%"/><Button name="b"/></VerticalLayout></Window>)");
    host.render(*w);
    host.takeDirty(*w);
    w->findControl("install_label")->setText("42%");
    EXPECT_EQ((Rect{0, 0, 300, 20}), host.takeDirty(*w));
    w->findControl("install_label")->setText("42%");  // no change, no repaint
    EXPECT_TRUE(host.takeDirty(*w).empty());
    host.moveTo(*w, Point{150, 60});  // hover repaints the button only
    EXPECT_EQ((Rect{0, 20, 300, 100}), host.takeDirty(*w));
}

TEST_F(WindowTest, ImageCacheServesRegisteredImagesByName) {
    auto w = makeWindow(R"(<Window size="40,20"><Control name="image_play"/></Window>)");
    EXPECT_EQ(nullptr, w->images().find("skin/anima/1.png"));  // missing file: nothing
    Image frame = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 650, 300));
    cairo_t* cr = cairo_create(frame.get());
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_TRUE(w->images().add("FirstFrame", frame));
    w->findControl("image_play")->setBkImage("FirstFrame");
    Image image = host.render(*w);
    EXPECT_EQ(0xFF0000FFu, pixelAt(image.get(), 20, 10));
}

TEST_F(WindowTest, GeometryVisibilityAndTheSystemClose) {
    auto w = makeWindow(R"(<Window size="650,560"><Control/></Window>)");
    w->centerWindow();  // no owner: the screen
    EXPECT_EQ(Rect::fromSize(635, 260, 650, 560), w->bounds());
    w->resize(650, 360);  // keeps the top-left corner
    EXPECT_EQ(Rect::fromSize(635, 260, 650, 360), w->bounds());
    EXPECT_EQ(360, w->clientSize().height);
    EXPECT_TRUE(w->isVisible());
    w->minimize();
    EXPECT_FALSE(w->isVisible());
    w->restore();
    EXPECT_TRUE(w->isVisible());
    w->hide();
    EXPECT_FALSE(w->isVisible());
    host.requestClose(*w);  // Alt+F4: by default the window closes with 0
    EXPECT_FALSE(w->isCreated());
}

TEST_F(WindowTest, ChangingAControlOffTheUiThreadStopsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto w = makeWindow(R"(<Window size="100,20"><Label name="install_label"/></Window>)");
    Control* label = w->findControl("install_label");
    EXPECT_DEATH(std::thread([label] { label->setText("42%"); }).join(), "");
    // A detached tree belongs to no window and may be read or changed anywhere.
    auto detached = MarkupBuilder(*source).buildDetachedFromText("<Label name='x'/>");
    std::thread([&] { detached->setText("ok"); }).join();
    EXPECT_EQ("ok", detached->text());
}

}  // namespace
}  // namespace uikit
