// A host without a display, for tests and previews: a manual clock drives
// timers, posted tasks run when the test (or run()) lets them, input is
// injected by control name or point, and any window renders to PNG.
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
    // Runs posted tasks; when none are waiting and timers exist, jumps the
    // manual clock to the next timer (so modal runs and loops never stall on
    // time); otherwise waits for a post. Returns quit()'s code.
    int run() override;
    void quit(int exitCode) override;
    void post(Task task) override;
    int runModalLoop(Window& window) override;
    void endModalLoop(Window& window, int code) override;
    void setTimer(Window& window, int id, uint32_t ms) override;
    void killTimer(Window& window, int id) override;
    void killTimers(Window& window) override;
    Rect screenArea() const override { return screen_; }
    bool chooseFolder(Window* owner, const std::string& title, std::string& folder) override;
    void messageBox(Window* owner, const std::string& caption, const std::string& text) override;

    // ---- test controls ----
    // The manual clock (starts at 0). Also usable as a platform::Clock.
    platform::Clock& clock() { return clock_; }
    platform::Tick now() const { return clock_.now; }
    // Moves the clock forward, firing due timers in time order (and running
    // posted tasks after each).
    void advance(uint32_t ms);
    // Runs the tasks posted so far (and those they post). Returns how many ran.
    int runPending();
    bool hasTimer(Window& window, int id) const;

    void setScreenArea(const Rect& area) { screen_ = area; }
    void setScale(double scale) { scale_ = scale; }
    // The next chooseFolder answer: a folder, or nullopt for "cancelled".
    void setFolderChoice(std::optional<std::string> folder) { folderChoice_ = std::move(folder); }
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
        platform::Tick now = 0;
        platform::Tick tickCount() override { return now; }
        void sleepMs(uint32_t ms) override { now += ms; }
    };
    struct Timer {
        uint64_t due = 0;
        uint32_t period = 0;
        uint64_t order = 0;
    };
    using TimerKey = std::pair<Window*, int>;

    bool loopUntil(const std::function<bool()>& done);
    bool fireNextTimer(uint64_t limit);
    bool inputAllowed(Window& window) const;

    ManualClock clock_;
    uint64_t time_ = 0;
    std::map<TimerKey, Timer> timers_;
    uint64_t timerOrder_ = 0;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::atomic<bool> quit_{false};
    int exitCode_ = 0;
    std::map<Window*, std::optional<int>> modalResults_;
    Rect screen_ = Rect::fromSize(0, 0, 1920, 1080);
    double scale_ = 1.0;
    std::optional<std::string> folderChoice_;
    std::vector<std::pair<std::string, std::string>> messageBoxes_;
};

}  // namespace uikit
