// A skinned top-level window: built from markup, laid out, painted and
// driven by a host. Subclasses add behaviour by overriding initWindow,
// notify, onTimer and the close hooks, or by registering notification
// handlers by type. All members run on the UI thread unless noted.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "uikit/FontTable.h"
#include "uikit/Geometry.h"
#include "uikit/ImageCache.h"
#include "uikit/Input.h"
#include "uikit/Notification.h"

namespace uikit {

class Control;
class Host;
class NativeWindow;
class Overlay;
class SkinSource;

// What a press means to the host: handled by the kit, or the start of a
// window drag (the caption area).
enum class PressResult { Handled, StartDrag };

class Window {
  public:
    explicit Window(Host& host);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Builds the controls from `markupPath` of `source` (which must outlive
    // the window), creates the native window, hidden, at the markup's size,
    // then calls initWindow(). `owner` (may be null) is the window this one
    // centres on and disables while modal. Returns 1, or 0 when the markup
    // cannot be read or has no Window root (logged).
    int create(const SkinSource& source, const std::string& markupPath, const std::string& title,
               Window* owner = nullptr);
    // The same from markup text; includes and images still come from `source`.
    int createFromText(const SkinSource& source, const std::string& markup,
                       const std::string& title, Window* owner = nullptr);
    bool isCreated() const { return native_ != nullptr; }

    Host& host() const { return host_; }
    Window* owner() const { return owner_; }
    Control* root() const { return root_.get(); }
    const std::string& title() const { return title_; }
    // The control named `name`, or null.
    Control* findControl(const std::string& name) const;
    template <typename T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(findControl(name));
    }

    // Geometry of the window on the screen (logical pixels).
    Rect bounds() const;
    void setBounds(const Rect& bounds);
    // Keeps the top-left corner.
    void resize(int width, int height);
    void move(int x, int y);
    Size clientSize() const { return size_; }
    // Centres on the owner when there is one, else on the screen.
    void centerWindow();
    void centerOnScreen();

    // Sets the window's icon from PNG bytes. Returns false when they are no PNG.
    bool setIcon(const std::string& pngBytes);

    void show(bool takeFocus = true);
    void hide();
    void minimize();
    void restore();
    bool isVisible() const;

    // Ends the window with `code`: a modal run returns it; the native window
    // is destroyed, timers are killed and onFinalMessage() runs. The
    // controls stay alive until the Window object is destroyed.
    void close(int code = 0);
    // Shows the window and runs a nested loop until close(); the owner is
    // disabled meanwhile. Returns the close code.
    int runModal();
    bool isModal() const { return modal_; }

    // Per-window timers, repeating every `ms` until killed; setting an id
    // again restarts it. onTimer(id) is called on the UI thread.
    void setTimer(int id, uint32_t ms);
    void killTimer(int id);

    // Runs `task` on the UI thread, after everything posted before it (any
    // thread). Dropped if the window is destroyed first.
    void post(std::function<void()> task);

    // Routing: notify() looks the type up here (after the subclass's
    // override had its turn).
    using NotificationHandler = std::function<void(const Notification&)>;
    void onNotification(const std::string& type, NotificationHandler handler);
    virtual void notify(const Notification& n);

    // Expires when this Window object is destroyed. Code that raises a
    // notification checks it before touching the window or its controls
    // again, since a handler may release a self-deleting window.
    std::weak_ptr<int> aliveToken() const { return aliveWeak_; }

    FontTable& fonts() { return fonts_; }
    ImageCache& images() { return *images_; }
    const SkinSource* skinSource() const { return source_; }

    // Paints `control` (and its children) onto `cr` at once, for code that
    // draws over the window in onPainted and wants a control on top again.
    void paintControl(cairo_t* cr, Control& control);

    // Repaint requests (window coordinates); merged until the next frame.
    void invalidate(const Rect& area);
    void invalidateAll();
    void requestLayout();

    // Focus, hover and capture.
    Control* focusedControl() const { return focus_; }
    void setFocus(Control* control);
    Control* hotControl() const { return hot_; }
    Control* pushedControl() const { return pushed_; }
    // Moves the focus to the next (or previous) control the keyboard can
    // reach: focusable, enabled and at least partly in sight (see
    // Control::visibleRect), in markup order.
    void moveFocus(bool forward);
    // Whether keys and typed text go to `control`: the same test as Tab's.
    // A focused control that has gone out of sight keeps the focus but
    // takes no keys (Enter does not press a hidden button).
    bool canTakeKeys(const Control* control) const;
    // The control that takes the focus when the window is shown with the
    // focus (show(true), runModal) while no reachable control has it; a
    // dialog opens with its first button focused, say. Null clears it.
    void setInitialFocus(Control* control);
    // Whether the focus was last moved with the keyboard (controls then draw
    // a focus ring); a press with the pointer hides it again.
    bool focusVisible() const { return focusVisible_; }

    void openOverlay(Overlay* overlay);
    void closeOverlay();
    Overlay* overlay() const { return overlay_; }

    // Window attributes from markup.
    const Rect& caption() const { return caption_; }
    Size roundCorner() const { return roundCorner_; }
    bool transparent() const { return transparent_; }

    // ---- called by the markup builder ----
    void setRoot(std::unique_ptr<Control> root);
    bool setWindowAttribute(const std::string& name, const std::string& value);

    // ---- called by hosts ----
    void paint(cairo_t* cr, const Rect& dirty);
    PressResult handleMouseDown(Point p, MouseButton button);
    void handleMouseMove(Point p);
    void handleMouseUp(Point p, MouseButton button);
    void handleMouseLeave();
    void handleWheel(Point p, int notches);
    void handleKey(const KeyEvent& key);
    void handleTextInput(const std::string& text);
    void handleTimer(int id);
    // The user asked the window manager to close the window (Alt+F4).
    void handleCloseRequest();
    void handleResized(Size size);
    Cursor cursorAt(Point p);
    std::string tooltipAt(Point p);
    bool isInCaption(Point p);
    // Whether the focused control takes typed text (the host then routes
    // keys through its input method first).
    bool wantsTextInput() const;
    NativeWindow* native() const { return native_.get(); }
    // Lays the window out now if anything asked for it.
    void layoutIfNeeded();

  protected:
    // After the controls are built, before the window is first shown.
    virtual void initWindow() {}
    // Every key, before the focused control and before Tab moves the focus
    // (an open combo list sees it first). Return true to keep it from them:
    // a window without a default button may swallow Enter, say.
    virtual bool onKeyDown(const KeyEvent& key) {
        (void)key;
        return false;
    }
    virtual void onTimer(int id) { (void)id; }
    // The user asked to close the window; the default closes it with 0.
    virtual void onCloseRequest() { close(0); }
    // After close(), when the native window is gone.
    virtual void onFinalMessage() {}
    // After the controls have painted `dirty` (clipped to it): code may draw
    // over them here, in window coordinates.
    virtual void onPainted(cairo_t* cr, const Rect& dirty) {
        (void)cr;
        (void)dirty;
    }

  private:
    int finishCreate(const std::string& title, Window* owner);
    Control* controlAt(Point p);
    void updateHot(Point p);

    Host& host_;
    Window* owner_ = nullptr;
    const SkinSource* source_ = nullptr;
    std::unique_ptr<ImageCache> images_;
    FontTable fonts_;
    std::unique_ptr<Control> root_;
    std::unique_ptr<NativeWindow> native_;
    std::string title_;
    Size size_{400, 300};
    Rect caption_;
    Size roundCorner_;
    bool transparent_ = false;
    uint32_t bkColor_ = 0xFFFFFFFF;
    bool needLayout_ = true;
    bool layoutPosted_ = false;
    bool modal_ = false;
    int closeCode_ = 0;
    Control* focus_ = nullptr;
    Control* initialFocus_ = nullptr;
    Control* hot_ = nullptr;
    Control* pushed_ = nullptr;
    Overlay* overlay_ = nullptr;
    bool overlayPressed_ = false;
    bool focusVisible_ = false;
    std::map<std::string, NotificationHandler> routes_;
    std::shared_ptr<int> alive_;
    // Never reassigned, so other threads may copy it while the UI thread
    // releases alive_.
    const std::weak_ptr<int> aliveWeak_;
};

}  // namespace uikit
