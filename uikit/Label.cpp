/*
 * Handles link clicks for text controls and scrolling for RichEdit. Label hit-tests links through
 * textBlock_ within linkArea(). It remembers the link pressed on a left mouse-down and sends a
 * "link" notification only when the release lands on that same link and the control is enabled.
 * RichEdit lays the whole text out in a rectangle shifted up by scrollOffset_ and clipped to the
 * viewport. paintText stores the measured text height in extent_, which scrollTo and onWheel use
 * for clamping.
 */
#include "uikit/Label.h"

#include <algorithm>

#include "uikit/FontTable.h"
#include "uikit/Values.h"

#include "uikit/Notification.h"
#include "uikit/Window.h"

namespace uikit {

Label::Label(std::string className) : Control(std::move(className)) {}

Rect Label::linkArea() const {
    return textRect();
}

int Label::linkAt(Point p) {
    Window* w = window();
    // Links exist only with html formatting. Without a window there are no fonts to lay the text
    // out with.
    if (w == nullptr || !textFormat_.html || text().empty())
        return -1;
    return textBlock_.linkAt(w->fonts(), linkArea(), p);
}

bool Label::isInteractive() const {
    return textFormat_.html && !textBlock_.parsed().links.empty();
}

void Label::onMouseDown(Point p, MouseButton button) {
    pressedLink_ = button == MouseButton::Left ? linkAt(p) : -1;
}

void Label::onMouseUp(Point p, MouseButton button) {
    // The press is cleared before the checks, so any release ends it.
    const int pressed = pressedLink_;
    pressedLink_ = -1;
    if (button != MouseButton::Left || pressed < 0 || linkAt(p) != pressed ||
        !isEffectivelyEnabled())
        return;
    Notification n;
    n.type = "link";
    n.linkIndex = pressed;
    n.linkTarget = textBlock_.parsed().links[static_cast<size_t>(pressed)].target;
    notify(n);
}

Cursor Label::cursorAt(Point p) {
    return linkAt(p) >= 0 ? Cursor::Hand : Cursor::Arrow;
}

RichEdit::RichEdit() : Label("RichEdit") {
    TextFormat f = textFormat_;
    f.multiline = true;
    f.valign = VAlign::Top;
    updateTextFormat(f);
}

bool RichEdit::setAttribute(const std::string& name, const std::string& value) {
    if (name == "vscrollbar") {
        scrolls_ = parseBool(value);
        return true;
    }
    if (name == "readonly")
        return true;  // always read-only
    return Label::setAttribute(name, value);
}

void RichEdit::setText(const std::string& text) {
    Label::setText(text);
    scrollOffset_ = 0;
}

Rect RichEdit::linkArea() const {
    return scrolls_ ? scrolledTextRect() : Label::linkArea();
}

Rect RichEdit::scrolledTextRect() const {
    Rect r = viewport();
    // The scroll bar's width is taken from the text width. Until the track has a width, 8 pixels
    // are reserved.
    if (scrolls_)
        r.right -= scrollBar_.track().width() > 0 ? scrollBar_.track().width() : 8;
    r.top -= scrollOffset_;
    // The layout is at least as tall as the viewport.
    r.bottom = r.top + std::max(extent_, viewport().height());
    return r;
}

void RichEdit::scrollTo(int offset) {
    checkThread("RichEdit::scrollTo");
    // With extent_ 500 and a viewport 200 tall, offsets clamp to 0..300. Before the first paint
    // extent_ is 0, so every offset clamps to 0.
    offset = std::clamp(offset, 0, std::max(0, extent_ - viewport().height()));
    if (offset == scrollOffset_)
        return;
    scrollOffset_ = offset;
    invalidate();
}

bool RichEdit::onWheel(Point, int notches) {
    if (!scrolls_ || extent_ <= viewport().height())
        return false;
    // Each notch scrolls 60 pixels, and the sign of notches sets the direction.
    scrollTo(scrollOffset_ + notches * 60);
    return true;
}

void RichEdit::onMouseDown(Point p, MouseButton button) {
    // A click in the track pages by one viewport height, up when it is above the thumb and down
    // otherwise.
    if (scrolls_ && scrollBar_.active() && scrollBar_.track().contains(p)) {
        const int page = viewport().height();
        scrollTo(scrollOffset_ + (p.y < scrollBar_.thumb().top ? -page : page));
        return;
    }
    Label::onMouseDown(p, button);
}

void RichEdit::paintText(PaintContext& ctx) {
    if (!scrolls_) {
        Label::paintText(ctx);
        return;
    }
    const Rect view = viewport();
    Rect text = scrolledTextRect();
    // The text is measured at the width it is laid out in. The offset is then clamped again in
    // case the text got shorter, and the rectangle is rebuilt with the clamped offset.
    extent_ = textBlock_.measure(ctx.fonts, text.width()).height;
    scrollOffset_ = std::clamp(scrollOffset_, 0, std::max(0, extent_ - view.height()));
    text = scrolledTextRect();
    cairo_save(ctx.cr);
    cairo_rectangle(ctx.cr, view.left, view.top, view.width(), view.height());
    cairo_clip(ctx.cr);
    textBlock_.paint(ctx.cr, ctx.fonts, text, currentTextColor());
    cairo_restore(ctx.cr);
    scrollBar_.update(view, extent_, scrollOffset_);
    scrollBar_.paint(ctx, false);
}

}  // namespace uikit
