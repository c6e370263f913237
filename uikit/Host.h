// The host runs windows on a real display (GtkHost) or without one
// (HeadlessHost): it owns the UI thread's loop, timers, posted tasks, modal
// loops, the screen and the system dialogs. The thread that creates the host
// is the UI thread. One host per process at a time; its windows must be
// destroyed before it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <cairo.h>

#include "uikit/Geometry.h"
#include "uikit/Input.h"

namespace uikit {

class Window;

// A window of the host's display, as the kit drives it. Coordinates are
// logical pixels; the host scales for HiDPI.
class NativeWindow {
  public:
    virtual ~NativeWindow() = default;
    virtual Rect bounds() const = 0;
    virtual void setBounds(const Rect& bounds) = 0;
    virtual void show(bool takeFocus) = 0;
    virtual void hide() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // Brings the window to the front with the focus, as if the user chose it
    // in the task switcher (another copy of the program asks for this).
    virtual void raise() {
        restore();
        show(true);
    }
    virtual bool isVisible() const = 0;
    // A disabled window gets no input (its modal child has it).
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Repaint this part (client coordinates) on the next frame.
    virtual void invalidate(const Rect& area) = 0;
    // Begins moving the window with the pointer pressed at `p` (client coordinates).
    virtual void beginDrag(Point p) = 0;
    virtual void setCursor(Cursor cursor) = 0;
    // Device pixels per logical pixel.
    virtual double scale() const = 0;
    // Whether transparent pixels show what is behind the window (else the
    // kit paints an opaque backdrop under transparent skins).
    virtual bool hasAlpha() const = 0;
    // The window's icon (the host scales it for the task bar and title).
    virtual void setIcon(cairo_surface_t* image) = 0;
};

class Host {
  public:
    using Task = std::function<void()>;

    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    virtual std::unique_ptr<NativeWindow> createNativeWindow(Window& window,
                                                             const std::string& title,
                                                             Window* owner) = 0;

    // Runs the loop until quit(); returns its exit code.
    virtual int run() = 0;
    // Ends run() (and every modal loop inside it) with `exitCode`. Any thread.
    virtual void quit(int exitCode) = 0;
    // Runs `task` on the UI thread after every task posted before it. Any thread.
    virtual void post(Task task) = 0;
    // Runs `task` on the UI thread and waits for it (runs it at once on the
    // UI thread). Never call it from a thread the UI thread is waiting for.
    void invoke(const Task& task);

    // A nested loop that ends when the window closes; returns its close code.
    // Used by Window::runModal.
    virtual int runModalLoop(Window& window) = 0;
    virtual void endModalLoop(Window& window, int code) = 0;

    virtual void setTimer(Window& window, int id, uint32_t ms) = 0;
    virtual void killTimer(Window& window, int id) = 0;
    virtual void killTimers(Window& window) = 0;

    // The usable screen area (logical pixels).
    virtual Rect screenArea() const = 0;

    // A folder chooser over `owner` (UI thread), opening at `folder` (or its
    // nearest existing parent) when that is not empty. Returns true with the
    // chosen folder in `folder`, false (folder unchanged) when the user cancels.
    virtual bool chooseFolder(Window* owner, const std::string& title, std::string& folder) = 0;
    // A plain message box with one OK button; returns when it is dismissed.
    // Any thread (it runs on the UI thread; other threads wait for it).
    virtual void messageBox(Window* owner, const std::string& caption, const std::string& text) = 0;

    virtual std::string clipboardText() { return clipboard_; }
    virtual void setClipboardText(const std::string& text) { clipboard_ = text; }

    // Ends the process at once with `exitCode`: nothing else runs, nothing is
    // flushed (_exit). Tests replace the ending with setProcessEnder; a
    // replacement returns, so callers return right after calling this.
    void endProcess(int exitCode);
    using ProcessEnder = std::function<void(int)>;
    // Replaces how endProcess ends the process; null restores _exit.
    static void setProcessEnder(ProcessEnder ender);

  private:
    std::string clipboard_;
};

}  // namespace uikit
