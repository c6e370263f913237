/*
 * Keeps an integer value inside [min, max] and paints the filled part as the fore image or colour,
 * clipped to a left-hand share of the control's rectangle. setValue and the "value" attribute both
 * clamp with the upper bound raised to at least min, so an inverted range pins the value at min.
 * Setting min or max later does not re-clamp the stored value.
 */
#include "uikit/Progress.h"

#include <algorithm>

#include "uikit/ImageCache.h"
#include "uikit/Values.h"

namespace uikit {

void Progress::setValue(int value) {
    checkThread("Progress::setValue");
    // For example, min 0, max 100 and value 150 give 100; with min 50 and max 10 the upper bound
    // becomes 50, so every value becomes 50.
    value = std::clamp(value, min_, std::max(min_, max_));
    if (value == value_)
        return;
    value_ = value;
    invalidate();
}

bool Progress::setAttribute(const std::string& name, const std::string& value) {
    int i = 0;
    Color c;
    if (name == "min" && parseInt(value, i)) {
        min_ = i;
    } else if (name == "max" && parseInt(value, i)) {
        max_ = i;
    } else if (name == "value" && parseInt(value, i)) {
        // The clamp uses the min and max set so far, so attribute order matters: "value" 150
        // written before "max" 200 is cut to the default max of 100.
        value_ = std::clamp(i, min_, std::max(min_, max_));
    } else if (name == "foreimage") {
        return setImageAttribute(value, foreImage_);
    } else if (name == "forecolor" && parseColor(value, c)) {
        foreColor_ = c;
    } else if (name == "hor") {
        return true;  // always horizontal
    } else {
        return Control::setAttribute(name, value);
    }
    invalidate();
    return true;
}

void Progress::paintStateImage(PaintContext& ctx) {
    // An empty or inverted range paints nothing, which also keeps the division below away from
    // zero.
    if (max_ <= min_ || value_ <= min_)
        return;
    const Rect& r = pos();
    // The product is taken in 64 bits. For example, width 200 with min 0, max 100 and value 25
    // gives 50 filled pixels.
    const int filled = static_cast<int>(int64_t(r.width()) * (value_ - min_) / (max_ - min_));
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    roundedRectPath(cr, r.left, r.top, r.width(), r.height(), borderRound().width,
                    borderRound().height);
    // The two clips intersect, so the fill keeps the rounded corners. The fore image is drawn over
    // the full rectangle and only its filled strip shows.
    cairo_clip(cr);
    cairo_rectangle(cr, r.left, r.top, filled, r.height());
    cairo_clip(cr);
    if (!foreImage_.empty()) {
        ctx.images.draw(cr, foreImage_, r);
    } else if (!foreColor_.isNone()) {
        cairo_set_source_rgba(cr, foreColor_.red(), foreColor_.green(), foreColor_.blue(),
                              foreColor_.alpha());
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

}  // namespace uikit
