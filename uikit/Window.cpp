/*
 * Drives a top-level window through its life on a host. create or createFromText builds the
 * controls from markup; finishCreate then asks the host for a native window, lays the controls out
 * and calls initWindow. Geometry, visibility and timer calls pass through to the native window and
 * the host, and most of them abort when called off the UI thread. Layout is deferred:
 * requestLayout sets a flag and posts one task, and paint calls layoutIfNeeded first. The alive_
 * token expires on destruction, so posted tasks and notification callers can tell that a handler
 * released the window.
 */
#include "uikit/Window.h"

#include <vector>

#include "uikit/Container.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/KitLog.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/Overlay.h"
#include "uikit/PaintContext.h"
#include "uikit/SkinSource.h"
#include "uikit/UiThread.h"
#include "uikit/Values.h"

namespace uikit {
Window::Window(Host& host) : host_(host), alive_(std::make_shared<int>(0)), aliveWeak_(alive_) {
    // Starts without a source so that images() works before create, which replaces the cache with
    // one bound to the skin source.
    images_ = std::make_unique<ImageCache>(nullptr);
}

Window::~Window() {
    // The token expires first, so queued tasks are dropped and aliveToken holders see the window
    // as gone while the rest is torn down.
    alive_.reset();
    host_.killTimers(*this);
    overlay_ = nullptr;
    native_.reset();
    // The raw pointers into the tree are cleared before root_ releases the controls they point at.
    focus_ = hot_ = pushed_ = initialFocus_ = nullptr;
    root_.reset();
}

int Window::create(const SkinSource& source, const std::string& markupPath,
                   const std::string& title, Window* owner) {
    requireUiThread("Window::create");
    source_ = &source;
    images_ = std::make_unique<ImageCache>(&source);
    if (MarkupBuilder(source).buildWindow(markupPath, *this) != 1)
        return 0;
    return finishCreate(title, owner);
}

int Window::createFromText(const SkinSource& source, const std::string& markup,
                           const std::string& title, Window* owner) {
    requireUiThread("Window::createFromText");
    source_ = &source;
    images_ = std::make_unique<ImageCache>(&source);
    if (MarkupBuilder(source).buildWindowFromText(markup, *this) != 1)
        return 0;
    return finishCreate(title, owner);
}

int Window::finishCreate(const std::string& title, Window* owner) {
    owner_ = owner;
    // A title given by the markup's "title" attribute wins over the argument.
    if (title_.empty())
        title_ = title;
    native_ = host_.createNativeWindow(*this, title_, owner);
    if (!native_) {
        uikit::logInfo() << " uikit: the host could not create a window for \"" << title_ << "\"";
        return 0;
    }
    native_->setBounds(Rect::fromSize(0, 0, size_.width, size_.height));
    // Layout runs before initWindow so that controls already have positions, and again after it,
    // since initWindow may change controls or request layout.
    layoutIfNeeded();
    initWindow();
    layoutIfNeeded();
    return 1;
}

void Window::setRoot(std::unique_ptr<Control> root) {
    root_ = std::move(root);
    root_->setParent(nullptr);
    root_->attach(this);
    requestLayout();
}

// An unknown name and a value that fails to parse both return false and change nothing. "bktrans"
// accepts any value, and only "true" makes the window transparent.
bool Window::setWindowAttribute(const std::string& name, const std::string& value) {
    Size s;
    Rect r;
    Color c;
    if (name == "size" && parseSize(value, s)) {
        size_ = s;
    } else if (name == "caption" && parseRect(value, r)) {
        caption_ = r;
    } else if (name == "roundcorner" && parseSize(value, s)) {
        roundCorner_ = s;
    } else if (name == "bktrans") {
        transparent_ = parseBool(value);
    } else if (name == "bkcolor" && parseColor(value, c)) {
        bkColor_ = c.argb;
    } else if (name == "title") {
        title_ = value;
    } else {
        return false;
    }
    return true;
}

void Window::paintControl(cairo_t* cr, Control& control) {
    requireUiThread("Window::paintControl");
    PaintContext ctx{cr, fonts_, *images_, control.pos()};
    cairo_save(cr);
    control.paint(ctx);
    cairo_restore(cr);
}

Control* Window::findControl(const std::string& name) const {
    return root_ ? root_->findByName(name) : nullptr;
}

Rect Window::bounds() const {
    return native_ ? native_->bounds() : Rect::fromSize(0, 0, size_.width, size_.height);
}

void Window::setBounds(const Rect& b) {
    requireUiThread("Window::setBounds");
    // The size is compared before size_ is overwritten. A pure move keeps the overlay open and
    // skips layout and repaint.
    const bool resized = b.width() != size_.width || b.height() != size_.height;
    size_ = Size{b.width(), b.height()};
    if (native_)
        native_->setBounds(b);
    if (resized) {
        closeOverlay();
        requestLayout();
        invalidateAll();
    }
}

void Window::resize(int width, int height) {
    const Rect b = bounds();
    setBounds(Rect::fromSize(b.left, b.top, width, height));
}

void Window::move(int x, int y) {
    const Rect b = bounds();
    setBounds(Rect::fromSize(x, y, b.width(), b.height()));
}

void Window::centerWindow() {
    if (owner_ != nullptr && owner_->isCreated() && owner_->isVisible()) {
        const Rect area = owner_->bounds();
        const Rect b = bounds();
        const Rect screen = host_.screenArea();
        int x = area.left + (area.width() - b.width()) / 2;
        int y = area.top + (area.height() - b.height()) / 2;
        // Clamping keeps the window on the screen. With a window 500 wide, screen right 1920 and
        // an owner at left 1700 that is 200 wide, x = 1700 + (200 - 500) / 2 = 1550, clamped to
        // 1920 - 500 = 1420.
        x = std::max(screen.left, std::min(x, screen.right - b.width()));
        y = std::max(screen.top, std::min(y, screen.bottom - b.height()));
        move(x, y);
        return;
    }
    centerOnScreen();
}

void Window::centerOnScreen() {
    const Rect area = host_.screenArea();
    const Rect b = bounds();
    move(area.left + (area.width() - b.width()) / 2, area.top + (area.height() - b.height()) / 2);
}

bool Window::setIcon(const std::string& pngBytes) {
    requireUiThread("Window::setIcon");
    Image icon = decodePng(pngBytes);
    if (!icon || !native_)
        return false;
    native_->setIcon(icon.get());
    return true;
}

void Window::show(bool takeFocus) {
    requireUiThread("Window::show");
    if (native_) {
        layoutIfNeeded();
        // The initial focus applies only when no control that can take keys holds the focus, so a
        // focus set earlier, by initWindow say, is kept.
        if (takeFocus && initialFocus_ != nullptr && !canTakeKeys(focus_) &&
            canTakeKeys(initialFocus_))
            setFocus(initialFocus_);
        native_->show(takeFocus);
    }
}

void Window::hide() {
    requireUiThread("Window::hide");
    if (native_)
        native_->hide();
}

void Window::minimize() {
    requireUiThread("Window::minimize");
    if (native_)
        native_->minimize();
}

void Window::restore() {
    requireUiThread("Window::restore");
    if (native_)
        native_->restore();
}

bool Window::isVisible() const {
    return native_ && native_->isVisible();
}

void Window::close(int code) {
    requireUiThread("Window::close");
    if (!native_)
        return;
    // The overlay, timers and input pointers are dropped and the modal loop is ended before the
    // native window is destroyed.
    closeCode_ = code;
    closeOverlay();
    host_.killTimers(*this);
    focus_ = hot_ = pushed_ = nullptr;
    if (modal_) {
        modal_ = false;
        host_.endModalLoop(*this, code);
    }
    native_.reset();
    onFinalMessage();  // last: a subclass may release itself here
}

int Window::runModal() {
    requireUiThread("Window::runModal");
    if (!native_)
        return -1;
    // Kept in a local because this object may already be deleted when the modal loop returns.
    Window* owner = owner_;
    if (owner != nullptr && owner->native() != nullptr)
        owner->native()->setEnabled(false);
    modal_ = true;
    show(true);
    const int code = host_.runModalLoop(*this);
    // `this` may be gone here (released in onFinalMessage): touch only locals.
    if (owner != nullptr && owner->native() != nullptr)
        owner->native()->setEnabled(true);
    return code;
}

void Window::setTimer(int id, uint32_t ms) {
    requireUiThread("Window::setTimer");
    host_.setTimer(*this, id, ms);
}

void Window::killTimer(int id) {
    requireUiThread("Window::killTimer");
    host_.killTimer(*this, id);
}

void Window::post(std::function<void()> task) {
    // The lambda checks only the weak token, so a task posted from any thread is skipped once the
    // Window object has been destroyed.
    host_.post([alive = aliveWeak_, task = std::move(task)] {
        if (!alive.expired())
            task();
    });
}

void Window::onNotification(const std::string& type, NotificationHandler handler) {
    routes_[type] = std::move(handler);
}

void Window::notify(const Notification& n) {
    auto it = routes_.find(n.type);
    // A type registered with an empty handler counts as having no route.
    if (it != routes_.end() && it->second)
        it->second(n);
}

void Window::invalidate(const Rect& area) {
    if (!native_)
        return;
    // The area is clipped to the client rectangle, and a request that falls wholly outside it is
    // dropped.
    const Rect clipped = area.intersection(Rect::fromSize(0, 0, size_.width, size_.height));
    if (!clipped.empty())
        native_->invalidate(clipped);
}

void Window::invalidateAll() {
    invalidate(Rect::fromSize(0, 0, size_.width, size_.height));
}

void Window::requestLayout() {
    needLayout_ = true;
    // Calls coalesce: until the posted task runs, further calls only set the flag. Without a
    // native window no task is posted, and finishCreate's layoutIfNeeded picks up the flag. The
    // task captures this, but post drops it once the window is destroyed.
    if (layoutPosted_ || !native_)
        return;
    layoutPosted_ = true;
    post([this] {
        layoutPosted_ = false;
        layoutIfNeeded();
    });
}

void Window::layoutIfNeeded() {
    if (!needLayout_ || !root_)
        return;
    needLayout_ = false;
    root_->setPos(Rect::fromSize(0, 0, size_.width, size_.height));
}

void Window::openOverlay(Overlay* overlay) {
    // Only one overlay is open at a time, so opening one dismisses the previous one.
    closeOverlay();
    overlay_ = overlay;
    invalidate(overlay->bounds());
}

void Window::closeOverlay() {
    if (overlay_ == nullptr)
        return;
    Overlay* o = overlay_;
    // The overlay is detached before onDismissed, so that callback may open another overlay or
    // reach closeOverlay again without recursing.
    overlay_ = nullptr;
    overlayPressed_ = false;
    invalidate(o->bounds());
    o->onDismissed();
}

void Window::paint(cairo_t* cr, const Rect& dirty) {
    layoutIfNeeded();
    cairo_save(cr);
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.width(), dirty.height());
    cairo_clip(cr);
    const Color bk{bkColor_};
    cairo_save(cr);
    if (native_ && !native_->hasAlpha()) {
        // No per-pixel alpha on this display: an opaque backdrop instead of
        // the desktop, so transparent skins do not turn black.
        cairo_set_source_rgb(cr, bk.red(), bk.green(), bk.blue());
        cairo_paint(cr);
    } else {
        // With per-pixel alpha, the pixels are cleared to fully transparent, so the area outside
        // the rounded corners shows the desktop.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    roundedRectPath(cr, 0, 0, size_.width, size_.height, roundCorner_.width, roundCorner_.height);
    cairo_clip(cr);
    // A transparent window, or a background colour of none, leaves the cleared or opaque backdrop
    // under the controls.
    if (!transparent_ && !bk.isNone()) {
        cairo_set_source_rgba(cr, bk.red(), bk.green(), bk.blue(), bk.alpha());
        cairo_paint(cr);
    }
    PaintContext ctx{cr, fonts_, *images_, dirty};
    if (root_)
        root_->paint(ctx);
    onPainted(cr, dirty);
    // The overlay is painted last, above the controls and anything onPainted drew, and only when
    // it touches the dirty area.
    if (overlay_ != nullptr && overlay_->bounds().intersects(dirty))
        overlay_->paint(ctx);
    cairo_restore(cr);
}

}  // namespace uikit
