/*
 * Turns a viewport, a content extent and a scroll offset into track and thumb rectangles, and maps
 * thumb drags back to offsets. update() must run before thumb(), offsetForDrag() or paint() can
 * use real geometry; until then the extent is 0, the bar is inactive and nothing is painted. The
 * track is a strip of the bar's width along the viewport's right edge. The thumb's length follows
 * the visible fraction, with a floor of twice the bar width.
 */
#include "uikit/ScrollBar.h"

#include <algorithm>

#include "uikit/ImageCache.h"
#include "uikit/Values.h"

namespace uikit {

bool ScrollBar::setAttribute(const std::string& name, const std::string& value) {
    int i = 0;
    Color c;
    if (name == "width" && parseInt(value, i)) {
        // Width is kept at least 1 pixel, because the track and the thumb's minimum length derive
        // from it.
        width_ = std::max(1, i);
    } else if (name == "bkcolor" && parseColor(value, c)) {
        trackColor_ = c;
    } else if (name == "thumbcolor" && parseColor(value, c)) {
        thumbColor_ = c;
    } else if (name == "thumbhotcolor" && parseColor(value, c)) {
        thumbHotColor_ = c;
    } else if (name == "thumbimage") {
        // The thumb image is accepted whatever parseImageDesc returns.
        parseImageDesc(value, thumbImage_);
    } else {
        return false;
    }
    return true;
}

void ScrollBar::update(const Rect& viewport, int extent, int offset) {
    viewport_ = viewport;
    extent_ = extent;
    offset_ = offset;
    track_ = Rect{viewport.right - width_, viewport.top, viewport.right, viewport.bottom};
}

int ScrollBar::maxOffset() const {
    // For example, extent 1000 with a viewport height of 200 gives 800.
    return std::max(0, extent_ - viewport_.height());
}

Rect ScrollBar::thumb() const {
    if (!active())
        return Rect{};
    const int trackHeight = track_.height();
    // For example, a 200-pixel track with viewport height 200 and extent 1000 gives 40, and width
    // 8 sets the floor at 16.
    const int thumbHeight =
        std::max(width_ * 2, static_cast<int>(int64_t(trackHeight) * viewport_.height() / extent_));
    const int range = std::max(1, trackHeight - thumbHeight);
    // The thumb's top moves over the free track in proportion to the offset. For example, a range
    // of 160 and offset 400 of 800 puts it 80 pixels below the track top.
    const int top =
        track_.top + static_cast<int>(int64_t(range) * offset_ / std::max(1, maxOffset()));
    return Rect{track_.left, top, track_.right, top + thumbHeight};
}

int ScrollBar::offsetForDrag(int startOffset, int dy) const {
    const int range = std::max(1, track_.height() - thumb().height());
    // This is the inverse of thumb(): dy 80 with range 160 and maxOffset 800 adds 400, and the
    // result is clamped to [0, maxOffset].
    const int offset = startOffset + static_cast<int>(int64_t(dy) * maxOffset() / range);
    return std::clamp(offset, 0, maxOffset());
}

void ScrollBar::paint(PaintContext& ctx, bool hot) {
    if (!active())
        return;
    cairo_t* cr = ctx.cr;
    if (!trackColor_.isNone()) {
        cairo_set_source_rgba(cr, trackColor_.red(), trackColor_.green(), trackColor_.blue(),
                              trackColor_.alpha());
        cairo_rectangle(cr, track_.left, track_.top, track_.width(), track_.height());
        cairo_fill(cr);
    }
    const Rect t = thumb();
    // An image replaces the colour fill, so `hot` has no effect on it.
    if (!thumbImage_.empty()) {
        ctx.images.draw(cr, thumbImage_, t);
        return;
    }
    const Color c = hot ? thumbHotColor_ : thumbColor_;
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
    const double inset = 1.0;
    const double w = t.width() - 2 * inset;
    // Insetting 1 pixel on each side and using half the inner width as the radius gives the thumb
    // semicircular ends.
    roundedRectPath(cr, t.left + inset, t.top + inset, w, t.height() - 2 * inset, w / 2, w / 2);
    cairo_fill(cr);
}

}  // namespace uikit
