// A host without a display, for tests and previews: a manual clock drives
// timers, posted tasks run when the test (or run()) lets them, input is
// injected by control name or point, and any window renders to PNG.
//
// Time moves only when the test says so: advance(ms) (or a sleepMs on the
// manual clock, which moves it by exactly that much). run() and modal loops
// never move it themselves: they run posted tasks and the timers whose time
// has come, then wait for the next post or quit(). A test that needs time
// to pass inside a loop posts an advance() or calls it from another thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "uikit/Host.h"
#include "uikit/ImageCache.h"

namespace uikit {

class HeadlessHost : public Host {
  public:
    HeadlessHost();
    ~HeadlessHost() override;

    // ---- Host ----
    std::unique_ptr<NativeWindow> createNativeWindow(Window& window, const std::string& title,
                                                     Window* owner) override;
    // Runs posted tasks and due timers, then waits for a post, until quit().
    // Never moves the clock. Returns quit()'s code.
    int run() override;
    void quit(int exitCode) override;
    void post(Task task) override;
    // Like run(), until the window's modal run ends (or quit()): a modal loop
    // with only timers and nothing posted waits, it does not jump the clock.
    int runModalLoop(Window& window) override;
    void endModalLoop(Window& window, int code) override;
    void setTimer(Window& window, int id, uint32_t ms) override;
    void killTimer(Window& window, int id) override;
    void killTimers(Window& window) override;
    Rect screenArea() const override { return screen_; }
    bool chooseFolder(Window* owner, const std::string& title, std::string& folder) override;
    void messageBox(Window* owner, const std::string& caption, const std::string& text) override;

    // ---- test controls ----
    // The manual clock (starts at 0), also usable as a platform::Clock by
    // any thread: tickCount() reads it; sleepMs(ms) returns at once, having
    // moved it by `ms` (the timers that came due then fire at the loop's
    // next turn or the next advance()).
    platform::Clock& clock() { return clock_; }
    platform::Tick now() const { return static_cast<platform::Tick>(clock_.ms.load()); }
    // Moves the clock forward by `ms`, firing the timers that come due in
    // time order (the clock reads each one's due time while it runs) and
    // running posted tasks after each. On the UI thread it runs at once (also
    // from inside a task of a loop); from any other thread it runs on the UI
    // thread and returns when done, so the UI thread must be in run() or a
    // modal loop then.
    void advance(uint32_t ms);
    // Runs the tasks posted so far (and those they post). Returns how many ran.
    int runPending();
    bool hasTimer(Window& window, int id) const;

    void setScreenArea(const Rect& area) { screen_ = area; }
    void setScale(double scale) { scale_ = scale; }
    // The next chooseFolder answer: a folder, or nullopt for "cancelled".
    void setFolderChoice(std::optional<std::string> folder) { folderChoice_ = std::move(folder); }
    // The folder each chooseFolder call was asked to open at, in order.
    const std::vector<std::string>& folderChooserStarts() const { return folderChooserStarts_; }
    // Every message box shown: caption and text.
    const std::vector<std::pair<std::string, std::string>>& messageBoxes() const {
        return messageBoxes_;
    }

    // Input, as a user would give it. Each returns false (doing nothing) when
    // the control is missing, not shown, or the window is disabled or hidden.
    bool click(Window& window, const std::string& controlName);
    bool clickAt(Window& window, Point p);
    bool moveTo(Window& window, Point p);
    // Opens the combo and clicks its item `index`.
    bool selectItem(Window& window, const std::string& comboName, int index);
    bool wheel(Window& window, Point p, int notches);
    // Focuses the control (by clicking it) and types `text`.
    bool type(Window& window, const std::string& controlName, const std::string& text);
    void typeText(Window& window, const std::string& text);
    void pressKey(Window& window, Key key, uint32_t modifiers = 0, char32_t character = 0);
    // The window manager's close request (Alt+F4); ignored while the window
    // is disabled under a modal dialog.
    void requestClose(Window& window);

    // Paints the whole window into a new ARGB image at the host's scale.
    Image render(Window& window);
    // render() written as a PNG file. Returns false when it cannot be written.
    bool renderToPng(Window& window, const std::string& path);
    // The part invalidated since the last call (empty when nothing changed).
    Rect takeDirty(Window& window);

  private:
    struct ManualClock : platform::Clock {
        explicit ManualClock(HeadlessHost& host) : host(host) {}
        HeadlessHost& host;
        std::atomic<uint64_t> ms{0};
        platform::Tick tickCount() override { return static_cast<platform::Tick>(ms.load()); }
        void sleepMs(uint32_t step) override;
        // Moves the clock to `t` unless it is already past it.
        void moveTo(uint64_t t);
    };
    struct Timer {
        uint64_t due = 0;
        uint32_t period = 0;
        uint64_t order = 0;
    };
    using TimerKey = std::pair<Window*, int>;

    bool loopUntil(const std::function<bool()>& done);
    bool fireNextTimer(uint64_t limit);
    void advanceOnUiThread(uint32_t ms);
    bool inputAllowed(Window& window) const;

    ManualClock clock_{*this};
    std::map<TimerKey, Timer> timers_;
    uint64_t timerOrder_ = 0;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    bool clockMoved_ = false;  // a sleeper moved the clock (guarded by mutex_)
    std::atomic<bool> quit_{false};
    int exitCode_ = 0;
    std::map<Window*, std::optional<int>> modalResults_;
    Rect screen_ = Rect::fromSize(0, 0, 1920, 1080);
    double scale_ = 1.0;
    std::optional<std::string> folderChoice_;
    std::vector<std::string> folderChooserStarts_;
    std::vector<std::pair<std::string, std::string>> messageBoxes_;
};

}  // namespace uikit
