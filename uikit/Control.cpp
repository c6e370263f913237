/*
 * Implements the control base, Notification::senderName and the roundedRectPath helper. Setters
 * check the UI thread once attached, store the value, then ask for a repaint (invalidate) or a new
 * layout (needLayout); both do nothing while detached. setAttribute parses markup values straight
 * into the fields. Painting runs background, state image, text and border in that order, input
 * handlers do nothing by default, and the hot, pushed and focused states are read from the window.
 */
#include "uikit/Control.h"

#include <algorithm>

#include "uikit/Container.h"
#include "uikit/FontTable.h"
#include "uikit/ImageCache.h"
#include "uikit/KitLog.h"
#include "uikit/Notification.h"
#include "uikit/UiThread.h"
#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {

const std::string& Notification::senderName() const {
    static const std::string kEmpty;
    // A static empty string keeps the returned reference valid when there is no sender.
    return sender != nullptr ? sender->name() : kEmpty;
}

Control::Control(std::string className) : className_(std::move(className)) {}

Control::~Control() = default;

void Control::checkThread(const char* what) const {
    // Detached controls are not checked, so a tree can be built before it is attached.
    if (window_ != nullptr)
        requireUiThread(what);
}

void Control::setName(const std::string& name) {
    checkThread("Control::setName");
    name_ = name;
}

void Control::setText(const std::string& text) {
    checkThread("Control::setText");
    // Setting equal text does nothing, not even a repaint.
    if (text == text_)
        return;
    text_ = text;
    textBlock_.setText(text);
    invalidate();
}

void Control::setTooltip(const std::string& tooltip) {
    checkThread("Control::setTooltip");
    tooltip_ = tooltip;
}

void Control::setVisible(bool visible) {
    checkThread("Control::setVisible");
    if (visible == visible_)
        return;
    invalidate();  // the old place; layout invalidates where things move to
    visible_ = visible;
    // Hiding the focused control drops the window's focus so keys no longer go to it.
    if (!visible && window_ != nullptr && window_->focusedControl() == this)
        window_->setFocus(nullptr);
    needLayout();
    invalidate();
}

void Control::setEnabled(bool enabled) {
    checkThread("Control::setEnabled");
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    invalidate();
}

// Recurses up the parents; a parent that does not show this child (another tab page) hides it even
// when every visible flag is set.
bool Control::isShown() const {
    if (!visible_)
        return false;
    if (parent_ == nullptr)
        return true;
    return parent_->showsChild(this) && parent_->isShown();
}

// Intersects with each ancestor's clip for the child on the path up, stopping early once empty,
// then with the client area from the origin. Example: a control at top 500 in a client area 400
// high gives an empty rectangle.
Rect Control::visibleRect() const {
    if (!isShown())
        return Rect{};
    Rect r = pos_;
    for (const Control* c = this; c->parent_ != nullptr && !r.empty(); c = c->parent_)
        r = r.intersection(c->parent_->clipFor(*c));
    if (window_ != nullptr) {
        const Size client = window_->clientSize();
        r = r.intersection(Rect::fromSize(0, 0, client.width, client.height));
    }
    return r.empty() ? Rect{} : r;
}

bool Control::isEffectivelyEnabled() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->enabled_)
            return false;
    }
    return true;
}

// Only a layout is requested; the layout's setPos repaints what moves.
void Control::setFixedWidth(int width) {
    checkThread("Control::setFixedWidth");
    fixedWidth_ = width;
    needLayout();
}

void Control::setFixedHeight(int height) {
    checkThread("Control::setFixedHeight");
    fixedHeight_ = height;
    needLayout();
}

void Control::setPadding(const Edges& padding) {
    checkThread("Control::setPadding");
    padding_ = padding;
    needLayout();
}

// The markup text is kept for the bkImage getter; a malformed value is only logged.
void Control::setBkImage(const std::string& image) {
    checkThread("Control::setBkImage");
    bkImageText_ = image;
    setImageAttribute(image, bkImage_);
    invalidate();
}

void Control::setBkColor(Color color) {
    checkThread("Control::setBkColor");
    bkColor_ = color;
    invalidate();
}

void Control::setTextColor(Color color) {
    checkThread("Control::setTextColor");
    textColor_ = color;
    invalidate();
}

// Changes only the font in a copy of the format so the other format fields are kept and the text
// block and repaint go through updateTextFormat.
void Control::setFont(int font) {
    checkThread("Control::setFont");
    TextFormat f = textFormat_;
    f.font = font;
    updateTextFormat(f);
}

void Control::updateTextFormat(const TextFormat& format) {
    textFormat_ = format;
    textBlock_.setFormat(format);
    invalidate();
}

// Always returns true, so a malformed image value is logged but counted as accepted by
// setAttribute.
bool Control::setImageAttribute(const std::string& value, ImageDesc& desc) {
    if (!parseImageDesc(value, desc))
        uikit::logInfo() << " uikit: malformed image value \"" << value << "\" on " << className_
                         << " " << name_;
    return true;
}

// Most branches write fields directly, without the setters' thread check, repaint or focus
// handling; every accepted attribute ends with one needLayout. A value that fails to parse, or an
// align or valign word outside the listed ones, returns false like an unknown name. For "pos", a
// positive width or height becomes the fixed size: a rect 100 wide and 0 high sets fixed width 100
// and keeps the old fixed height.
bool Control::setAttribute(const std::string& n, const std::string& v) {
    Rect r;
    Edges e;
    Size s;
    Color c;
    int i = 0;
    TextFormat f = textFormat_;
    if (n == "name") {
        setName(v);
    } else if (n == "text") {
        setText(v);
    } else if (n == "tooltip") {
        setTooltip(v);
    } else if (n == "pos" && parseRect(v, r)) {
        floatPos_ = r;
        fixedWidth_ = r.width() > 0 ? r.width() : fixedWidth_;
        fixedHeight_ = r.height() > 0 ? r.height() : fixedHeight_;
    } else if (n == "float") {
        float_ = parseBool(v);
    } else if (n == "width" && parseInt(v, i)) {
        fixedWidth_ = i;
    } else if (n == "height" && parseInt(v, i)) {
        fixedHeight_ = i;
    } else if (n == "minwidth" && parseInt(v, i)) {
        minWidth_ = i;
    } else if (n == "maxwidth" && parseInt(v, i)) {
        maxWidth_ = i;
    } else if (n == "minheight" && parseInt(v, i)) {
        minHeight_ = i;
    } else if (n == "maxheight" && parseInt(v, i)) {
        maxHeight_ = i;
    } else if (n == "padding" && parseEdges(v, e)) {
        padding_ = e;
    } else if (n == "bkcolor" && parseColor(v, c)) {
        bkColor_ = c;
    } else if (n == "bordercolor" && parseColor(v, c)) {
        borderColor_ = c;
    } else if (n == "bordersize" && parseInt(v, i)) {
        borderSize_ = i;
    } else if (n == "borderround" && parseSize(v, s)) {
        borderRound_ = s;
    } else if (n == "bkimage") {
        bkImageText_ = v;
        setImageAttribute(v, bkImage_);
    } else if (n == "font" && parseInt(v, i)) {
        f.font = i;
        updateTextFormat(f);
    } else if (n == "textcolor" && parseColor(v, c)) {
        textColor_ = c;
    } else if (n == "disabledtextcolor" && parseColor(v, c)) {
        disabledTextColor_ = c;
    } else if (n == "textpadding" && parseEdges(v, e)) {
        textPadding_ = e;
    } else if (n == "align" && (v == "left" || v == "center" || v == "right")) {
        f.align = v == "left" ? Align::Left : v == "center" ? Align::Center : Align::Right;
        updateTextFormat(f);
    } else if (n == "valign" && (v == "top" || v == "center" || v == "bottom")) {
        f.valign = v == "top" ? VAlign::Top : v == "center" ? VAlign::Center : VAlign::Bottom;
        updateTextFormat(f);
    } else if (n == "multiline") {
        f.multiline = parseBool(v);
        updateTextFormat(f);
    } else if (n == "showhtml") {
        f.html = parseBool(v);
        updateTextFormat(f);
    } else if (n == "visible") {
        visible_ = parseBool(v);
    } else if (n == "enabled") {
        enabled_ = parseBool(v);
    } else if (n == "mouse") {
        mouse_ = parseBool(v);
    } else {
        return false;
    }
    needLayout();
    return true;
}

// Repaints both the old and the new rectangle, and only when the rectangle changes.
void Control::setPos(const Rect& rect) {
    if (rect != pos_) {
        invalidate();
        pos_ = rect;
        invalidate();
    }
}

Control* Control::hitTest(Point p) {
    // With the "mouse" attribute false the control is never hit, so a container's hitTest goes on
    // to the next child.
    if (!visible_ || !mouse_ || !pos_.contains(p))
        return nullptr;
    return this;
}

Control* Control::findByName(const std::string& name) {
    return name_ == name ? this : nullptr;
}

void Control::paint(PaintContext& ctx) {
    if (!visible_ || !pos_.intersects(ctx.dirty))
        return;
    paintBackground(ctx);
    paintStateImage(ctx);
    paintText(ctx);
    paintBorder(ctx);
}

// The colour fills the rounded rectangle; the image is then drawn over the whole rectangle.
void Control::paintBackground(PaintContext& ctx) {
    if (!bkColor_.isNone()) {
        cairo_t* cr = ctx.cr;
        cairo_set_source_rgba(cr, bkColor_.red(), bkColor_.green(), bkColor_.blue(),
                              bkColor_.alpha());
        roundedRectPath(cr, pos_.left, pos_.top, pos_.width(), pos_.height(), borderRound_.width,
                        borderRound_.height);
        cairo_fill(cr);
    }
    drawImage(ctx, bkImage_);
}

void Control::paintStateImage(PaintContext&) {}

void Control::paintText(PaintContext& ctx) {
    if (text_.empty())
        return;
    textBlock_.paint(ctx.cr, ctx.fonts, textRect(), currentTextColor());
}

void Control::paintBorder(PaintContext& ctx) {
    if (borderSize_ <= 0 || borderColor_.isNone())
        return;
    cairo_t* cr = ctx.cr;
    // The stroke path is inset by half the line width so the line stays inside pos; with size 2
    // the path starts 1 pixel in and is 2 pixels narrower and shorter.
    const double half = borderSize_ / 2.0;
    cairo_set_source_rgba(cr, borderColor_.red(), borderColor_.green(), borderColor_.blue(),
                          borderColor_.alpha());
    cairo_set_line_width(cr, borderSize_);
    roundedRectPath(cr, pos_.left + half, pos_.top + half, pos_.width() - borderSize_,
                    pos_.height() - borderSize_, borderRound_.width, borderRound_.height);
    cairo_stroke(cr);
}

Color Control::currentTextColor() const {
    return isEffectivelyEnabled() ? textColor_ : disabledTextColor_;
}

void Control::drawImage(PaintContext& ctx, const ImageDesc& desc) {
    if (!desc.empty())
        ctx.images.draw(ctx.cr, desc, pos_);
}

void Control::onMouseEnter() {}
void Control::onMouseLeave() {}
void Control::onMouseDown(Point, MouseButton) {}
void Control::onMouseMove(Point) {}
void Control::onMouseUp(Point, MouseButton) {}
bool Control::onWheel(Point, int) {
    return false;
}
bool Control::onKey(const KeyEvent&) {
    return false;
}
void Control::onTextInput(const std::string&) {}
// Repaints so any focus appearance follows the change.
void Control::onFocusChanged(bool) {
    invalidate();
}

Cursor Control::cursorAt(Point) {
    return Cursor::Arrow;
}

std::string Control::tooltipAt(Point) {
    return tooltip_;
}

bool Control::isHot() const {
    return window_ != nullptr && window_->hotControl() == this;
}

bool Control::isPushed() const {
    return window_ != nullptr && window_->pushedControl() == this;
}

bool Control::isFocused() const {
    return window_ != nullptr && window_->focusedControl() == this;
}

void Control::invalidate() {
    // Nothing is queued while detached or before the control has a laid-out rectangle.
    if (window_ != nullptr && !pos_.empty())
        window_->invalidate(pos_);
}

void Control::needLayout() {
    if (window_ != nullptr)
        window_->requestLayout();
}

void Control::attach(Window* window) {
    window_ = window;
}

void Control::notify(Notification& n) {
    // The sender is stamped before forwarding; a detached control's notification is dropped.
    n.sender = this;
    if (window_ != nullptr)
        window_->notify(n);
}

void Control::notify(const char* type) {
    Notification n;
    n.type = type;
    notify(n);
}

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// A zero or negative radius on either axis gives a plain rectangle. Radii are clamped to half the
// size (width 40 with rx 30 gives rx 20). Each corner is a quarter of a unit circle drawn under a
// scale of rx by ry, giving elliptical corners; save and restore undo the transform while keeping
// the path. Corners go top-right, bottom-right, bottom-left, top-left, and close_path joins the
// last arc to the first.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w - rx, y + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, -kPi / 2, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w - rx, y + h - ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, kPi / 2);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + rx, y + h - ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, kPi / 2, kPi);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x + rx, y + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, kPi, 3 * kPi / 2);
    cairo_restore(cr);
    cairo_close_path(cr);
}

}  // namespace uikit
