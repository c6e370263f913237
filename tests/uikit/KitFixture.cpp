/*
 * Records each notification a RecordingWindow receives, passing setfocus and killfocus straight
 * through unlogged, and reads single pixels from cairo image surfaces for rendering checks.
 */
#include "tests/uikit/KitFixture.h"

#include "uikit/Control.h"
#include "uikit/Option.h"

namespace uikit_testing {

void RecordingWindow::notify(const uikit::Notification& n) {
    if (n.type == "setfocus" || n.type == "killfocus") {
        Window::notify(n);
        return;
    }
    // The entry is logged before Window::notify runs, so handlers such as a dialog's close see a
    // log that already holds it.
    Entry e;
    e.type = n.type;
    e.sender = n.senderName();
    // An Option's selection is copied at delivery, because its state may change afterwards.
    if (auto* option = dynamic_cast<uikit::Option*>(n.sender))
        e.selectedAtDelivery = option->isSelected();
    e.index = n.index;
    e.previous = n.previous;
    e.linkIndex = n.linkIndex;
    e.linkTarget = n.linkTarget;
    log.push_back(e);
    Window::notify(n);
}

uint32_t pixelAt(cairo_surface_t* image, int x, int y) {
    // Drawing is flushed before the raw memory is read. Each pixel is 4 bytes, and stride is the
    // byte length of a row, so with stride 40 pixel (3, 2) is at byte 92.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

}  // namespace uikit_testing
