// The vertical scroll bar of a scrolling container: its look (the
// "VScrollBar" attributes), the geometry of its thumb and the dragging.
#pragma once

#include <string>

#include "uikit/Color.h"
#include "uikit/Geometry.h"
#include "uikit/ImageDesc.h"
#include "uikit/PaintContext.h"

namespace uikit {

class ScrollBar {
  public:
    // Applies a "VScrollBar" attribute; false when unknown.
    bool setAttribute(const std::string& name, const std::string& value);

    // Updates the geometry: the bar runs along the right edge of `viewport`,
    // which shows `viewport.height()` of `extent` pixels scrolled by `offset`.
    void update(const Rect& viewport, int extent, int offset);
    // Whether the content is taller than the viewport (the bar is shown).
    bool active() const { return extent_ > viewport_.height(); }
    const Rect& track() const { return track_; }
    Rect thumb() const;
    // The largest scroll offset.
    int maxOffset() const;

    // The offset for the thumb dragged by `dy` pixels from `startOffset`.
    int offsetForDrag(int startOffset, int dy) const;

    void paint(PaintContext& ctx, bool hot);

  private:
    int width_ = 8;
    Color trackColor_{0x00000000};
    Color thumbColor_{0x66000000};
    Color thumbHotColor_{0x99000000};
    ImageDesc thumbImage_;
    Rect viewport_;
    Rect track_;
    int extent_ = 0;
    int offset_ = 0;
};

}  // namespace uikit
