/*
 * Implements the push button on top of Control. Markup attributes fill five state images and two
 * state text colours. Mouse and key handlers repaint the button and lead into clicked(). Painting
 * picks the image and text colour from the enabled, pushed, hot and focused states.
 */
#include "uikit/Button.h"

#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {

// Copies the inherited format so that only the alignment changes to centred; Combo sets its own
// alignment the same way.
Button::Button(std::string className) : Control(std::move(className)) {
    TextFormat f = textFormat_;
    f.align = Align::Center;
    updateTextFormat(f);
}

bool Button::setAttribute(const std::string& name, const std::string& value) {
    Color c;
    if (name == "normalimage")
        return setImageAttribute(value, normalImage_);
    if (name == "hotimage")
        return setImageAttribute(value, hotImage_);
    if (name == "pushedimage")
        return setImageAttribute(value, pushedImage_);
    if (name == "focusedimage")
        return setImageAttribute(value, focusedImage_);
    if (name == "disabledimage")
        return setImageAttribute(value, disabledImage_);
    // A colour value that fails to parse falls through to Control::setAttribute instead of being
    // rejected here.
    if (name == "hottextcolor" && parseColor(value, c)) {
        hotTextColor_ = c;
        return true;
    }
    if (name == "pushedtextcolor" && parseColor(value, c)) {
        pushedTextColor_ = c;
        return true;
    }
    return Control::setAttribute(name, value);
}

void Button::onMouseEnter() {
    invalidate();
}

void Button::onMouseLeave() {
    invalidate();
}

void Button::onMouseDown(Point, MouseButton) {
    invalidate();
}

// Every release repaints, but only a left-button release inside the button's rectangle while
// enabled counts as a click; releasing elsewhere cancels it.
void Button::onMouseUp(Point p, MouseButton button) {
    invalidate();
    if (button == MouseButton::Left && pos().contains(p) && isEffectivelyEnabled())
        clicked();
}

bool Button::onKey(const KeyEvent& key) {
    if ((key.key == Key::Space || key.key == Key::Enter) && key.modifiers == 0) {
        activate();
        return true;
    }
    return false;
}

void Button::activate() {
    checkThread("Button::activate");
    if (isEffectivelyEnabled())
        clicked();
}

void Button::clicked() {
    notify("click");
}

// Disabled wins over all other states. The pushed image also needs the pointer over the button, so
// pressing and dragging off shows the focused or normal image. Any empty image falls through to
// the next state.
const ImageDesc& Button::stateImage() const {
    if (!isEffectivelyEnabled() && !disabledImage_.empty())
        return disabledImage_;
    if (isPushed() && isHot() && !pushedImage_.empty())
        return pushedImage_;
    if (isHot() && !hotImage_.empty())
        return hotImage_;
    if (isFocused() && !focusedImage_.empty())
        return focusedImage_;
    return normalImage_;
}

void Button::paintStateImage(PaintContext& ctx) {
    drawImage(ctx, stateImage());
    if (!isFocused() || !window()->focusVisible() || !focusedImage_.empty())
        return;
    // A dashed ring inside the edges shows where the keyboard focus is.
    const Color c = currentTextColor();
    const Rect& r = pos();
    const double dash[] = {2.0, 2.0};
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * 0.6);
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, dash, 2, 0);
    roundedRectPath(cr, r.left + 2.5, r.top + 2.5, r.width() - 5, r.height() - 5, 2, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Color Button::currentTextColor() const {
    if (isEffectivelyEnabled()) {
        if (isPushed() && isHot() && !pushedTextColor_.isNone())
            return pushedTextColor_;
        if (isHot() && !hotTextColor_.isNone())
            return hotTextColor_;
    }
    return Control::currentTextColor();
}

}  // namespace uikit
