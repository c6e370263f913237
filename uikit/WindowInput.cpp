// Input dispatch of a window: hover, press and release, captions, the
// wheel, keys, typed text, focus and the overlay.
#include <memory>
#include <vector>

#include "uikit/Container.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/Notification.h"
#include "uikit/Overlay.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// Walks depth-first with parents before children, which is the order Tab follows. An invisible
// control prunes its whole subtree, and children the container does not show are skipped. The
// children of a control that cannot take keys are still searched.
void collectFocusable(const Window& window, Control* c, std::vector<Control*>& out) {
    if (c == nullptr || !c->isVisible())
        return;
    if (window.canTakeKeys(c))
        out.push_back(c);
    if (auto* container = dynamic_cast<Container*>(c)) {
        for (int i = 0; i < container->count(); ++i) {
            Control* child = container->childAt(i);
            if (container->showsChild(child))
                collectFocusable(window, child, out);
        }
    }
}

}  // namespace

bool Window::canTakeKeys(const Control* control) const {
    // The window() check rejects controls that belong to another window or to none. An empty
    // visibleRect means the control is scrolled or clipped out of sight.
    return control != nullptr && control->window() == this && control->isFocusable() &&
           control->isEffectivelyEnabled() && !control->visibleRect().empty();
}

void Window::setInitialFocus(Control* control) {
    initialFocus_ = control;
}

// Setting the current focus again does nothing and raises no notifications.
void Window::setFocus(Control* control) {
    if (control == focus_)
        return;
    Control* old = focus_;
    // focus_ changes before any callback runs, so killfocus handlers already see the new focus.
    focus_ = control;
    if (old != nullptr) {
        old->onFocusChanged(false);
        Notification n;
        n.type = "killfocus";
        n.sender = old;
        const std::weak_ptr<int> alive = alive_;
        notify(n);
        if (alive.expired())
            return;  // a handler released this window
    }
    // A killfocus handler may have moved the focus elsewhere. In that case the nested setFocus has
    // already notified, and this setfocus is skipped.
    if (control != nullptr && control == focus_) {
        control->onFocusChanged(true);
        Notification n;
        n.type = "setfocus";
        n.sender = control;
        notify(n);
    }
}

void Window::moveFocus(bool forward) {
    layoutIfNeeded();
    std::vector<Control*> order;
    collectFocusable(*this, root_.get(), order);
    if (order.empty())
        return;
    int index = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == focus_)
            index = static_cast<int>(i);
    }
    const int n = static_cast<int>(order.size());
    // With no focused entry, forward starts at the first entry and backward at the last. Otherwise
    // adding n - 1 modulo n steps back. With n = 3, index 0 backward gives (0 + 2) % 3 = 2, and
    // index 2 forward wraps to 0.
    int next = index < 0 ? (forward ? 0 : n - 1) : (index + (forward ? 1 : n - 1)) % n;
    setFocus(order[static_cast<size_t>(next)]);
}

Control* Window::controlAt(Point p) {
    return root_ ? root_->hitTest(p) : nullptr;
}

void Window::updateHot(Point p) {
    Control* hit = controlAt(p);
    // Disabled controls never become hot.
    if (hit != nullptr && !hit->isEffectivelyEnabled())
        hit = nullptr;
    // While a control is pushed, only it can be hot. Dragging off it clears the hover, and coming
    // back restores it.
    if (pushed_ != nullptr && hit != pushed_)
        hit = nullptr;
    if (hit == hot_)
        return;
    Control* old = hot_;
    hot_ = hit;
    if (old != nullptr)
        old->onMouseLeave();
    if (hit != nullptr)
        hit->onMouseEnter();
}

bool Window::isInCaption(Point p) {
    // A bottom of 0 means there is no caption, a negative bottom reaches to the window's height,
    // and right is an inset from the right edge. In a 400x300 window, "0,0,0,30" covers
    // {0,0,400,30} and "0,0,100,-1" covers {0,0,300,300}.
    if (caption_.bottom == 0)
        return false;
    const int bottom = caption_.bottom < 0 ? size_.height : caption_.bottom;
    return Rect{caption_.left, caption_.top, size_.width - caption_.right, bottom}.contains(p);
}

bool Window::wantsTextInput() const {
    return canTakeKeys(focus_) && focus_->acceptsTextInput();
}

PressResult Window::handleMouseDown(Point p, MouseButton button) {
    layoutIfNeeded();
    // While an overlay is open, presses never reach the controls. A press outside the overlay only
    // dismisses it.
    if (overlay_ != nullptr) {
        if (overlay_->bounds().contains(p)) {
            overlayPressed_ = true;
            overlay_->onMouseDown(p);
        } else {
            closeOverlay();
        }
        return PressResult::Handled;
    }
    if (focusVisible_) {
        focusVisible_ = false;
        if (focus_ != nullptr)
            focus_->invalidate();
    }
    Control* c = controlAt(p);
    // A drag needs the left button in the caption, over no control or over a non-interactive one.
    if (button == MouseButton::Left && (c == nullptr || !c->isInteractive()) && isInCaption(p))
        return PressResult::StartDrag;
    if (c == nullptr || !c->isEffectivelyEnabled())
        return PressResult::Handled;
    // pushed_ is set before updateHot, so the pressed control becomes hot even though it is
    // captured.
    pushed_ = c;
    if (c->isFocusable())
        setFocus(c);
    updateHot(p);
    c->onMouseDown(p, button);
    return PressResult::Handled;
}

void Window::handleMouseMove(Point p) {
    layoutIfNeeded();
    if (overlay_ != nullptr) {
        if (overlay_->bounds().contains(p))
            overlay_->onMouseMove(p);
        else
            overlay_->onMouseLeave();
        if (native_)
            native_->setCursor(Cursor::Arrow);
        return;
    }
    updateHot(p);
    // The pushed control keeps receiving moves outside its bounds until the button is released.
    if (pushed_ != nullptr)
        pushed_->onMouseMove(p);
    else if (hot_ != nullptr)
        hot_->onMouseMove(p);
    if (native_)
        native_->setCursor(cursorAt(p));
}

void Window::handleMouseUp(Point p, MouseButton button) {
    layoutIfNeeded();
    // The release goes to the overlay only when the press started inside it.
    if (overlay_ != nullptr && overlayPressed_) {
        overlayPressed_ = false;
        overlay_->onMouseUp(p);
        return;
    }
    Control* c = pushed_;
    if (c == nullptr)
        return;
    // Capture ends before the callback runs. updateHot is skipped if a handler destroyed or closed
    // the window.
    pushed_ = nullptr;
    std::weak_ptr<int> alive = alive_;
    c->onMouseUp(p, button);  // may notify; handlers may close the window
    if (alive.expired() || !native_)
        return;
    updateHot(p);
}

void Window::handleMouseLeave() {
    if (overlay_ != nullptr)
        overlay_->onMouseLeave();
    // While a button is held, hot is kept, so a press can still complete if the pointer comes
    // back.
    if (pushed_ == nullptr && hot_ != nullptr) {
        Control* old = hot_;
        hot_ = nullptr;
        old->onMouseLeave();
    }
}

void Window::handleWheel(Point p, int notches) {
    layoutIfNeeded();
    if (overlay_ != nullptr) {
        if (overlay_->bounds().contains(p))
            overlay_->onWheel(p, notches);
        return;
    }
    // The event bubbles from the hit control up through its parents until one of them returns
    // true.
    for (Control* c = controlAt(p); c != nullptr; c = c->parent()) {
        if (c->onWheel(p, notches))
            return;
    }
}

void Window::handleKey(const KeyEvent& key) {
    layoutIfNeeded();
    if (overlay_ != nullptr && overlay_->onKey(key))
        return;
    const std::weak_ptr<int> alive = alive_;
    // onKeyDown may release the window, so nothing else is touched when the token has expired.
    if (onKeyDown(key) || alive.expired())
        return;
    if (key.key == Key::Tab) {
        focusVisible_ = true;
        // Holding Shift reverses the direction.
        moveFocus((key.modifiers & kShift) == 0);
        return;
    }
    if (canTakeKeys(focus_))
        focus_->onKey(key);
}

void Window::handleTextInput(const std::string& text) {
    layoutIfNeeded();
    if (canTakeKeys(focus_))
        focus_->onTextInput(text);
}

void Window::handleTimer(int id) {
    onTimer(id);
}

void Window::handleCloseRequest() {
    onCloseRequest();
}

void Window::handleResized(Size size) {
    // An unchanged size does nothing, so no layout or repaint is queued.
    if (size.width == size_.width && size.height == size_.height)
        return;
    size_ = size;
    requestLayout();
    invalidateAll();
}

Cursor Window::cursorAt(Point p) {
    if (overlay_ != nullptr)
        return Cursor::Arrow;
    Control* c = controlAt(p);
    return c != nullptr && c->isEffectivelyEnabled() ? c->cursorAt(p) : Cursor::Arrow;
}

std::string Window::tooltipAt(Point p) {
    layoutIfNeeded();
    if (overlay_ != nullptr)
        return overlay_->bounds().contains(p) ? overlay_->tooltipAt(p) : std::string();
    // The innermost control with a non-empty tooltip wins, so a parent's tip shows over children
    // that have none.
    for (Control* c = controlAt(p); c != nullptr; c = c->parent()) {
        std::string tip = c->tooltipAt(p);
        if (!tip.empty())
            return tip;
    }
    return {};
}

}  // namespace uikit
