/*
 * Implements the container base: child ownership and lookup, markup attributes, layout with
 * optional vertical scrolling, clipped painting of children and scroll bar mouse handling, plus
 * StackLayout's placement of stacked children. setPos runs relayout, which asks the subclass's
 * layoutChildren for the content extent, places floating children, then feeds that extent to the
 * scroll bar and clamps the offset. Every scroll change goes through scrollTo, which lays out
 * again and repaints. The thumb drag begun in onMouseDown is followed by onMouseMove and ended by
 * onMouseUp.
 */
#include "uikit/Container.h"

#include <algorithm>

#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// onWheel adds notches times this value to the offset, so a positive notch count increases the
// offset.
constexpr int kWheelStep = 60;  // 3 lines of 20 pixels per notch

}  // namespace

Container::Container(std::string className) : Control(std::move(className)) {}

Container::~Container() = default;

// The parent and window are set before the child is stored, so the child is wired to this
// container's window (null when detached) as soon as it appears; `child` must not be null.
void Container::add(std::unique_ptr<Control> child) {
    checkThread("Container::add");
    child->setParent(this);
    child->attach(window());
    children_.push_back(std::move(child));
    needLayout();
}

Control* Container::childAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Compares pointers against direct children only; a deeper descendant gives -1.
int Container::indexOf(const Control* child) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child)
            return static_cast<int>(i);
    }
    return -1;
}

// Searches depth-first in child order through each child's findByName, so the first match in that
// order wins.
Control* Container::findChild(const std::string& name) const {
    for (const auto& child : children_) {
        if (Control* found = child->findByName(name))
            return found;
    }
    return nullptr;
}

bool Container::showsChild(const Control*) const {
    return true;
}

// A malformed inset or childpadding value falls through to Control::setAttribute, which does not
// know those names and returns false; every accepted value asks for a layout.
bool Container::setAttribute(const std::string& name, const std::string& value) {
    Edges e;
    int i = 0;
    if (name == "inset" && parseEdges(value, e)) {
        inset_ = e;
    } else if (name == "childpadding" && parseInt(value, i)) {
        childPadding_ = i;
    } else if (name == "vscrollbar") {
        scrolls_ = parseBool(value);
    } else {
        return Control::setAttribute(name, value);
    }
    needLayout();
    return true;
}

void Container::setPos(const Rect& rect) {
    Control::setPos(rect);
    relayout();
}

// When the new extent leaves the old offset past the end (say offset 300 with a maximum of 120
// after the window grows), the offset is clamped to 120 and the children are laid out again so
// their positions match it.
void Container::relayout() {
    const Rect content = contentRect();
    extent_ = layoutChildren(content);
    layoutFloats();
    if (scrolls_) {
        scrollBar_.update(content, extent_, scrollOffset_);
        const int clamped = std::clamp(scrollOffset_, 0, scrollBar_.maxOffset());
        if (clamped != scrollOffset_) {
            scrollOffset_ = clamped;
            extent_ = layoutChildren(content);
            scrollBar_.update(content, extent_, scrollOffset_);
        }
    }
}

// Floats are placed from the container's top-left corner, ignoring the inset and the scroll
// offset; a fixed width or height overrides the float rect's size. Example: container left 100,
// float left 10 gives left 110.
void Container::layoutFloats() {
    for (const auto& child : children_) {
        if (!child->isVisible() || !child->isFloat())
            continue;
        const Rect& f = child->floatPos();
        const int w = child->fixedWidth() > 0 ? child->fixedWidth() : f.width();
        const int h = child->fixedHeight() > 0 ? child->fixedHeight() : f.height();
        child->setPos(Rect::fromSize(pos().left + f.left, pos().top + f.top, w, h));
    }
}

// The clamp uses the maximum from the last scroll bar update; nothing happens when scrolling is
// off or the clamped offset is unchanged.
void Container::scrollTo(int offset) {
    checkThread("Container::scrollTo");
    if (!scrolls_)
        return;
    offset = std::clamp(offset, 0, scrollBar_.maxOffset());
    if (offset == scrollOffset_)
        return;
    scrollOffset_ = offset;
    relayout();
    invalidate();
}

// Presses on the scroll bar track go to the container itself before any child. Children are tested
// last-added first, matching paint order; a non-floating child is skipped when `p` lies outside
// the content box (in the inset), while floats are tested anywhere in the container.
Control* Container::hitTest(Point p) {
    if (!isVisible() || !pos().contains(p))
        return nullptr;
    if (scrolls_ && scrollBar_.active() && scrollBar_.track().contains(p))
        return this;
    const Rect clip = contentRect();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Control* child = it->get();
        if (!showsChild(child))
            continue;
        if (!child->isFloat() && !clip.contains(p))
            continue;
        if (Control* hit = child->hitTest(p))
            return hit;
    }
    return Control::hitTest(p);
}

Control* Container::findByName(const std::string& name) {
    if (Control* self = Control::findByName(name))
        return self;
    return findChild(name);
}

// The border is painted after the children and scroll bar, so it stays on top; each child is
// clipped to clipFor inside save/restore, so one child's clip never narrows the next.
void Container::paint(PaintContext& ctx) {
    if (!isVisible() || !pos().intersects(ctx.dirty))
        return;
    paintBackground(ctx);
    paintStateImage(ctx);
    paintText(ctx);
    cairo_t* cr = ctx.cr;
    for (const auto& child : children_) {
        if (!showsChild(child.get()) || !child->isVisible())
            continue;
        const Rect area = clipFor(*child);
        if (!child->pos().intersects(area) || !child->pos().intersects(ctx.dirty))
            continue;
        cairo_save(cr);
        cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
        cairo_clip(cr);
        child->paint(ctx);
        cairo_restore(cr);
    }
    if (scrolls_)
        scrollBar_.paint(ctx, thumbHot_ || draggingThumb_);
    paintBorder(ctx);
}

void Container::attach(Window* window) {
    Control::attach(window);
    for (const auto& child : children_)
        child->attach(window);
}

// Returns false when there is nothing to scroll, leaving the wheel unused.
bool Container::onWheel(Point, int notches) {
    if (!scrolls_ || !scrollBar_.active())
        return false;
    scrollTo(scrollOffset_ + notches * kWheelStep);
    return true;
}

// A press on the thumb starts a drag from the current offset; a press elsewhere on the track pages
// by the content height toward the click, e.g. 200 pixels up for a click above the thumb in a
// 200-high content box.
void Container::onMouseDown(Point p, MouseButton button) {
    if (!scrolls_ || !scrollBar_.active() || button != MouseButton::Left)
        return;
    const Rect thumb = scrollBar_.thumb();
    if (thumb.contains(p)) {
        draggingThumb_ = true;
        dragStartY_ = p.y;
        dragStartOffset_ = scrollOffset_;
        invalidate();
    } else if (scrollBar_.track().contains(p)) {
        const int page = contentRect().height();
        scrollTo(scrollOffset_ + (p.y < thumb.top ? -page : page));
    }
}

void Container::onMouseMove(Point p) {
    if (draggingThumb_) {
        // The offset comes from the offset at press time and the total movement since, so each
        // move is independent of the earlier ones.
        scrollTo(scrollBar_.offsetForDrag(dragStartOffset_, p.y - dragStartY_));
        return;
    }
    const bool hot = scrolls_ && scrollBar_.active() && scrollBar_.thumb().contains(p);
    if (hot != thumbHot_) {
        thumbHot_ = hot;
        invalidate();
    }
}

// Any button release ends a thumb drag.
void Container::onMouseUp(Point, MouseButton) {
    if (draggingThumb_) {
        draggingThumb_ = false;
        invalidate();
    }
}

void Container::onMouseLeave() {
    if (thumbHot_) {
        thumbHot_ = false;
        invalidate();
    }
}

// Two passes over visible, non-floating children. The first sums padding, fixed main-axis sizes
// and the gaps between children, and counts the auto-sized ones; the second places each child,
// sharing the space left evenly among auto children, with the last taking the remainder. Example:
// 300 available, 100 fixed, three autos gives 66, 66 and 68. A scrolling container instead gives
// each auto child the whole available length. Returns the laid-out length, padding and gaps
// included.
int StackLayout::layoutChildren(const Rect& content) {
    const bool vertical = axis_ == Axis::Vertical;
    const int available = vertical ? content.height() : content.width();
    // Main-axis sizes: fixed ones, then the rest shared by the others.
    int fixedTotal = 0;
    int autoCount = 0;
    int shown = 0;
    for (const auto& child : children()) {
        if (!child->isVisible() || child->isFloat())
            continue;
        const Edges& pad = child->padding();
        const int fixed = vertical ? child->fixedHeight() : child->fixedWidth();
        fixedTotal += (vertical ? pad.top + pad.bottom : pad.left + pad.right) + fixed;
        if (fixed <= 0)
            ++autoCount;
        ++shown;
    }
    // n shown children have n-1 gaps.
    if (shown > 1)
        fixedTotal += childPadding() * (shown - 1);
    // Fixed sizes larger than the space leave auto children 0, before their minimum is applied.
    const int remaining = std::max(0, available - fixedTotal);
    int autoLeft = remaining;
    int autosPlaced = 0;

    // Both cursor and start carry the scroll shift, so the returned length does not depend on the
    // offset.
    int cursor = (vertical ? content.top : content.left) - scrollOffset();
    const int start = cursor;
    bool first = true;
    for (const auto& child : children()) {
        if (!child->isVisible() || child->isFloat())
            continue;
        if (!first)
            cursor += childPadding();
        first = false;
        const Edges& pad = child->padding();
        int main = vertical ? child->fixedHeight() : child->fixedWidth();
        if (main <= 0) {
            if (scrolls()) {
                main = available;
            } else {
                ++autosPlaced;
                main = autosPlaced == autoCount ? autoLeft : remaining / autoCount;
                autoLeft -= main;
            }
            const int lo = vertical ? child->minHeight() : child->minWidth();
            const int hi = vertical ? child->maxHeight() : child->maxWidth();
            if (hi > 0)
                main = std::min(main, hi);
            // The minimum is applied after the maximum, so it wins when the two conflict.
            main = std::max(main, lo);
        }
        const int crossAvail = vertical ? content.width() - pad.left - pad.right
                                        : content.height() - pad.top - pad.bottom;
        int cross = vertical ? child->fixedWidth() : child->fixedHeight();
        if (cross <= 0) {
            cross = crossAvail;
            const int lo = vertical ? child->minWidth() : child->minHeight();
            const int hi = vertical ? child->maxWidth() : child->maxHeight();
            if (hi > 0)
                cross = std::min(cross, hi);
            cross = std::max(cross, lo);
        }
        if (vertical) {
            cursor += pad.top;
            child->setPos(
                Rect::fromSize(content.left + pad.left, cursor, std::max(0, cross), main));
            cursor += main + pad.bottom;
        } else {
            cursor += pad.left;
            child->setPos(Rect::fromSize(cursor, content.top + pad.top, main, std::max(0, cross)));
            cursor += main + pad.right;
        }
    }
    return cursor - start;
}

}  // namespace uikit
