// The window markup builder: a whole window built from the input, shown,
// laid out and painted with the headless host (labels with showhtml parse
// their inline text markup then), and the same text built detached.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "uikit/Control.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/SkinSource.h"
#include "uikit/Window.h"
#include "uikit/headless/HeadlessHost.h"

namespace {

// A 4 x 4 PNG, the bytes of every image the markup names.
std::string smallPng() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// Serves a small fixed file for every included markup file (so includes are
// built, but the input cannot multiply itself) and the PNG for every image.
class FixedSkin : public uikit::SkinSource {
  public:
    bool readFile(const std::string& path, std::string& contents) const override {
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".xml") == 0)
            contents = R"(<Window><Font id="3" name="Sans" size="11"/>)"
                       R"(<HorizontalLayout><Label text="{b}in{/b}" showhtml="true"/>)"
                       R"(</HorizontalLayout></Window>)";
        else
            contents = png_;
        return true;
    }
    std::string describe() const override { return "fixed"; }

  private:
    std::string png_ = smallPng();
};

// Paint cost grows with the window's area: big windows are painted small.
constexpr int kLargestPaintedSide = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FixedSkin skin;
    static uikit::HeadlessHost host;
    const std::string markup(reinterpret_cast<const char*>(data), size);
    {
        uikit::Window window(host);
        if (window.createFromText(skin, markup, "fuzz") == 1) {
            window.show();
            host.runPending();
            const uikit::Size area = window.clientSize();
            const int side = std::max(area.width, area.height);
            host.setScale(side > kLargestPaintedSide
                              ? static_cast<double>(kLargestPaintedSide) / side
                              : 1.0);
            host.render(window);
            host.runPending();
        }
    }
    uikit::MarkupBuilder(skin).buildDetachedFromText(markup);
    return 0;
}
