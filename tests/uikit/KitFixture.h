// A headless host, a skin folder in a temporary directory and helpers to
// build windows from inline markup.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "uikit/SkinSource.h"
#include "uikit/Window.h"
#include "uikit/headless/HeadlessHost.h"

namespace uikit_testing {

// A window that records every notification it gets, in order.
class RecordingWindow : public uikit::Window {
  public:
    using Window::Window;
    struct Entry {
        std::string type;
        std::string sender;
        bool selectedAtDelivery = false;  // an Option's state when delivered
        int index = -1;
        int previous = -1;
        int linkIndex = -1;
        std::string linkTarget;
    };
    std::vector<Entry> log;
    std::vector<int> timerTicks;

    void notify(const uikit::Notification& n) override;

  protected:
    void onTimer(int id) override { timerTicks.push_back(id); }
};

class KitFixture : public ::testing::Test {
  protected:
    KitFixture() { source = uikit::makeFolderSkinSource(skin.path()); }

    void writeSkinFile(const std::string& relative, const std::string& contents) {
        std::filesystem::create_directories(std::filesystem::path(skin / relative).parent_path());
        std::ofstream(skin / relative, std::ios::binary) << contents;
    }

    // A solid-colour PNG of `w` x `h` in the skin folder.
    void writePng(const std::string& relative, int w, int h, uint32_t argb) {
        std::filesystem::create_directories(std::filesystem::path(skin / relative).parent_path());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                              (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (skin / relative).c_str());
        cairo_surface_destroy(s);
    }

    std::unique_ptr<RecordingWindow> makeWindow(const std::string& markup) {
        auto w = std::make_unique<RecordingWindow>(host);
        EXPECT_EQ(1, w->createFromText(*source, markup, "test"));
        w->show();
        host.runPending();
        return w;
    }

    testing_support::TempFolder skin;
    std::unique_ptr<uikit::SkinSource> source;
    uikit::HeadlessHost host;
};

// The pixel at (x, y) of an ARGB32 image, as 0xAARRGGBB (premultiplied).
uint32_t pixelAt(cairo_surface_t* image, int x, int y);

}  // namespace uikit_testing
