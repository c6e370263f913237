// The progress page's slide show on the real main window (headless host,
// manual clock), and the slide strip of a small window of its own for the
// shapes the shipped skin does not have (two slides).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/CConfigure.h"
#include "src/Common/CSlideAnimation.h"
#include "tests/TempFolder.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Control.h"
#include "uikit/Option.h"
#include "uikit/TabLayout.h"
#include "uikit/headless/HeadlessHost.h"

namespace {

constexpr int kW = 650;
constexpr int kH = 300;
constexpr int kProgressPage = 1;

uint32_t pixel(const uikit::Image& image, int x, int y) {
    cairo_surface_flush(image.get());
    const unsigned char* row =
        cairo_image_surface_get_data(image.get()) + y * cairo_image_surface_get_stride(image.get());
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// Whether `frame` shows the strip's part that starts at `offset` (sampled
// every 13 columns on three rows, which meets every slide and caption).
bool showsStripAt(const uikit::Image& frame, const uikit::Image& strip, int offset) {
    for (int y : {10, 60, 250})
        for (int x = 0; x < kW; x += 13)
            if (pixel(frame, x, y) != pixel(strip, offset + x, y))
                return false;
    return true;
}

int channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

int difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d += std::abs(channel(a, shift) - channel(b, shift));
    return d;
}

// The rows of `area` where `painted` differs from `plain`, grouped into
// bands of consecutive rows (a line of text is one band).
int inkBands(const uikit::Image& painted, const uikit::Image& plain, const uikit::Rect& area) {
    int bands = 0;
    bool inBand = false;
    for (int y = area.top; y < area.bottom; ++y) {
        bool ink = false;
        for (int x = area.left; x < area.right && !ink; ++x)
            ink = difference(pixel(painted, x, y), pixel(plain, x, y)) > 60;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

class SlideShowTest : public windows_testing::MainWndFixture {
  protected:
    // The window on its progress page with the slide show started.
    InstallUIMainWnd& startShow(uint16_t language = kAmericanEnglish) {
        InstallUIMainWnd& w = createWindow(language);
        w.find<uikit::TabLayout>("main_tablayout")->selectItem(kProgressPage);
        host.runPending();
        w.StartSlideShow();
        return w;
    }
    std::string shown() const { return window->findControl("image_play")->bkImage(); }
    uikit::Image image(const std::string& name) { return window->images().find(name); }
    bool dotSelected(int i) const { return window->slideDots().at(i)->isSelected(); }
};

TEST_F(SlideShowTest, StartShowsTheFirstSlideWithoutAMove) {
    InstallUIMainWnd& w = startShow();
    EXPECT_EQ("FirstFrame", shown());
    EXPECT_EQ(1, w.slideState());
    EXPECT_TRUE(dotSelected(0));
    EXPECT_TRUE(host.hasTimer(w, InstallUIMainWnd::kSlideTimerId));
    const uikit::Image strip = image("Merge");
    const uikit::Image first = image("FirstFrame");
    ASSERT_TRUE(strip && first);
    EXPECT_EQ(4 * kW, cairo_image_surface_get_width(strip.get()));
    EXPECT_EQ(kH, cairo_image_surface_get_height(strip.get()));
    EXPECT_EQ(kW, cairo_image_surface_get_width(first.get()));
    // Slide 1 at 0 and its copy after slide 3.
    EXPECT_TRUE(showsStripAt(first, strip, 0));
    EXPECT_TRUE(showsStripAt(first, strip, 3 * kW));
    EXPECT_FALSE(w.images().contains("1101"));
    EXPECT_FALSE(w.images().contains("1201"));
}

// Slides change one period apart, each move taking 25 frames 50 ms apart:
// 1 -> 2 -> 3 -> copy of 1, then again from the first slide.
TEST_F(SlideShowTest, SlidesAdvanceOncePerPeriodThroughTheirFrames) {
    InstallUIMainWnd& w = startShow();
    ASSERT_EQ(7000, w.slidePeriod());
    struct Step {
        uint32_t at;
        const char* shown;
        int state;
    };
    const std::vector<Step> steps = {
        {6999, "FirstFrame", 1}, {7000, "1201", 2},  {7050, "1202", 2},  {8150, "1224", 2},
        {8200, "1225", 2},       {13999, "1225", 2}, {14000, "2001", 0}, {15200, "2025", 0},
        {21000, "0101", 1},      {22200, "0125", 1}, {28000, "1201", 2}, {35000, "2001", 0},
    };
    uint32_t now = 0;
    for (const Step& step : steps) {
        host.advance(step.at - now);
        now = step.at;
        EXPECT_EQ(step.shown, shown()) << "at " << step.at;
        EXPECT_EQ(step.state, w.slideState()) << "at " << step.at;
        EXPECT_TRUE(dotSelected((step.state + 2) % 3)) << "at " << step.at;
    }
}

TEST_F(SlideShowTest, ThirdDotFromSlideOneScrollsThroughSlideTwoInStepsOf52) {
    InstallUIMainWnd& w = startShow();
    host.advance(1000);
    ASSERT_TRUE(click("image_play_option3"));
    const uikit::Image strip = image("Merge");
    for (int i = 1; i <= CSlideAnimation::kFrames; ++i) {
        if (i > 1)
            host.advance(CSlideAnimation::kFrameMs);
        const std::string name = (i < 10 ? "100" : "10") + std::to_string(i);
        ASSERT_EQ(name, shown());
        EXPECT_TRUE(showsStripAt(image(name), strip, 52 * i)) << name;
    }
    EXPECT_TRUE(showsStripAt(image("1025"), strip, 2 * kW));  // slide 3
    EXPECT_EQ(0, w.slideState());
    // The click restarted the period: the next change comes 7 s after it.
    host.advance(7000 - 24 * 50 - 1);
    EXPECT_EQ("1025", shown());
    host.advance(1);
    EXPECT_EQ("0101", shown());
}

// The dot of the slide on show changes no selection; its click only starts
// the period again.
TEST_F(SlideShowTest, ClickOnTheShownDotPlaysNothingButRestartsThePeriod) {
    InstallUIMainWnd& w = startShow();
    host.advance(5000);
    uikit::Notification dotClick;
    dotClick.type = "click";
    dotClick.sender = w.slideDots().at(0);
    w.OnSelectChanged(dotClick);
    host.advance(2000);
    EXPECT_EQ("FirstFrame", shown());
    EXPECT_EQ(1, w.slideState());
    host.advance(4999);
    EXPECT_EQ("FirstFrame", shown());
    host.advance(1);
    EXPECT_EQ("1201", shown());
}

// A move runs on the timer, so input between two frames is answered at once:
// a dot clicked mid-move finishes that move and starts the next one.
TEST_F(SlideShowTest, TheWindowAnswersInputDuringAMove) {
    InstallUIMainWnd& w = startShow();
    host.advance(7000 + 4 * 50);
    ASSERT_EQ("1205", shown());
    // The dots are painted over the frame.
    const uikit::Rect dot = w.findControl("image_play_option2")->pos();
    const uikit::Image rendered = host.render(w);
    // Beside the test binary, for a look at a frame with its captions and dots.
    host.renderToPng(
        w, (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "slide_show_move.png")
               .string());
    const uikit::Image frame = image("1205");
    const int x = (dot.left + dot.right) / 2;
    const int y = (dot.top + dot.bottom) / 2;
    const uikit::Rect area = w.findControl("image_play")->pos();
    EXPECT_NE(pixel(rendered, x, y), pixel(frame, x - area.left, y - area.top));

    ASSERT_TRUE(click("image_play_option3"));
    EXPECT_TRUE(w.images().contains("1225"));  // the first move was finished
    EXPECT_EQ("2001", shown());
    EXPECT_EQ(0, w.slideState());
    EXPECT_TRUE(dotSelected(2));
    host.advance(24 * 50);
    EXPECT_EQ("2025", shown());
}

// Captions are painted into the pictures: white for product 10, else grey
// 74,74,74. The most changed pixel of a caption is a glyph's core: it has
// moved from the picture to the caption colour.
TEST_F(SlideShowTest, CaptionColourFollowsTheProduct) {
    struct Case {
        int softwareId;
        uint32_t rgb;
    };
    for (const Case& c : {Case{10, 0xFFFFFF}, Case{7, 0x4A4A4A}}) {
        SCOPED_TRACE(c.softwareId);
        window.reset();
        InstallUIMainWnd& w = createWindow();
        w.configuration()->Software_id = c.softwareId;
        w.find<uikit::TabLayout>("main_tablayout")->selectItem(kProgressPage);
        w.StartSlideShow();
        const uikit::Image painted = image("FirstFrame");
        const uikit::Image plain = image("skin/anima/1.png");
        ASSERT_TRUE(painted && plain);
        uint32_t core = 0;
        uint32_t under = 0;
        int most = -1;
        for (int y = 40; y < 140; ++y)
            for (int x = 30; x < kW - 30; ++x)
                if (const int d = difference(pixel(painted, x, y), pixel(plain, x, y)); d > most) {
                    most = d;
                    core = pixel(painted, x, y);
                    under = pixel(plain, x, y);
                }
        EXPECT_GT(most, 15) << "a caption was painted";
        EXPECT_LE(difference(core, c.rgb), 24) << std::hex << core;
        EXPECT_LT(difference(core, c.rgb), difference(under, c.rgb)) << std::hex << core;
    }
}

// The first "{n}" of a caption breaks the line; a second one stays as text.
TEST_F(SlideShowTest, OnlyTheFirstLineBreakMarkBreaks) {
    struct Case {
        const char* caption;
        int lines;
    };
    for (const Case& c : {Case{"Photos back", 1}, Case{"Photos back{n}From any phone", 2},
                          Case{"Photos{n}back{n}again", 2}, Case{"", 0}}) {
        SCOPED_TRACE(c.caption);
        window.reset();
        InstallUIMainWnd& w = createWindow();
        w.findControl("anima_text_1")->setText(c.caption);
        w.find<uikit::TabLayout>("main_tablayout")->selectItem(kProgressPage);
        w.StartSlideShow();
        EXPECT_EQ(c.lines, inkBands(image("FirstFrame"), image("skin/anima/1.png"),
                                    uikit::Rect::fromSize(30, 40, kW - 60, 100)));
    }
}

// Japanese captions are drawn (the font falls back to a family with the glyphs).
TEST_F(SlideShowTest, JapaneseCaptionsAreDrawn) {
    startShow(1041);
    ASSERT_NE(std::string::npos, textOf("anima_text_1").find("\xE3"))  // kana or kanji
        << textOf("anima_text_1");
    EXPECT_EQ(2, inkBands(image("FirstFrame"), image("skin/anima/1.png"),
                          uikit::Rect::fromSize(30, 40, kW - 60, 100)));
}

// ---- the strip of a window with fewer slides ----

class SlideStripTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kColours[] = {0xFFC04040, 0xFF40C040, 0xFF4040C0};

    // A skin with `pictures` solid pictures and a window with `dots` dots.
    void build(int pictures, int dots) {
        for (int i = 1; i <= pictures; ++i)
            writePicture("skin/anima/" + std::to_string(i) + ".png", kColours[i - 1]);
        source = uikit::makeFolderSkinSource(skin.path());
        std::string markup = R"(<Window size="650,320"><VerticalLayout>
            <Control name="image_play" height="300"/>)";
        for (int i = 1; i <= dots; ++i)
            markup += "<Option name=\"image_play_option" + std::to_string(i) +
                      "\" group=\"g\" width=\"12\" height=\"12\"/>";
        markup += "</VerticalLayout></Window>";
        window = std::make_unique<uikit::Window>(host);
        ASSERT_EQ(1, window->createFromText(*source, markup, "Slides"));
        SlideShowSetup setup;
        setup.slideCount = dots;
        setup.width = kW;
        setup.height = kH;
        slides =
            std::make_unique<CSlideAnimation>(*window, *window->findControl("image_play"), setup);
    }

    void writePicture(const std::string& relative, uint32_t argb) {
        const std::filesystem::path path = skin.path() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, channel(argb, 16) / 255.0, channel(argb, 8) / 255.0,
                             channel(argb, 0) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
    }

    uikit::Image image(const std::string& name) { return window->images().find(name); }

    testing_support::TempFolder skin;
    uikit::HeadlessHost host;
    std::unique_ptr<uikit::SkinSource> source;
    std::unique_ptr<uikit::Window> window;
    std::unique_ptr<CSlideAnimation> slides;
};

// With two dots the copy of slide 1 sits at 1300, right after slide 2, and
// the move back to slide 1 scrolls forward onto it (code 21); a third
// picture without a dot stays out of the strip.
TEST_F(SlideStripTest, TwoSlidesScrollForwardOntoTheCopyOfTheFirst) {
    for (int pictures : {2, 3}) {
        SCOPED_TRACE(pictures);
        build(pictures, 2);
        ASSERT_EQ(2, slides->Prepare());
        const uikit::Image strip = image("Merge");
        ASSERT_EQ(3 * kW, cairo_image_surface_get_width(strip.get()));
        EXPECT_EQ(kColours[0], pixel(strip, 10, 100));
        EXPECT_EQ(kColours[1], pixel(strip, kW + 10, 100));
        EXPECT_EQ(kColours[0], pixel(strip, 2 * kW + 10, 100));
        ASSERT_TRUE(slides->Play(2, 1));
        for (int i = 1; i <= CSlideAnimation::kFrames; ++i) {
            if (i > 1) {
                EXPECT_EQ(i < CSlideAnimation::kFrames, slides->NextFrame());
            }
            const std::string name = CSlideAnimation::frameName(21, i);
            EXPECT_EQ(name, window->findControl("image_play")->bkImage());
            EXPECT_TRUE(showsStripAt(image(name), strip, kW + 26 * i)) << name;
        }
        EXPECT_FALSE(slides->playing());
        EXPECT_TRUE(showsStripAt(image("2125"), image("FirstFrame"), 0));
    }
}

// Moves that need slides the strip does not have play nothing.
TEST_F(SlideStripTest, MovesOutsideTheStripPlayNothing) {
    build(2, 2);
    ASSERT_EQ(2, slides->Prepare());
    struct Case {
        int from, to;
        bool plays;
    };
    for (const Case& c : {Case{1, 1, false}, Case{1, 2, true}, Case{2, 1, true}, Case{0, 1, false},
                          Case{3, 4, false}}) {
        EXPECT_EQ(c.plays, slides->Play(c.from, c.to)) << c.from << " -> " << c.to;
    }
}

}  // namespace
