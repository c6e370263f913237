/*
 * Implements the display-less host. Windows are plain state objects, and posted tasks wait in a
 * mutex-guarded queue until runPending drains them. Timers live in a map keyed by window and id,
 * and fireNextTimer fires them in due-time order against a manual clock that only advance and
 * ManualClock::sleepMs move. run and runModalLoop share loopUntil, which alternates between
 * draining tasks, firing timers already due, and waiting on posted_. Injected input first checks
 * the native window's enabled and visible state, and render paints through cairo into an ARGB
 * image.
 */
#include "uikit/headless/HeadlessHost.h"

#include <cairo.h>

#include "uikit/Combo.h"
#include "uikit/Control.h"
#include "uikit/KitLog.h"
#include "uikit/UiThread.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// A window that exists only as state: bounds, visibility, a dirty area.
class HeadlessWindow : public NativeWindow {
  public:
    // The scale is copied here, so a later setScale affects windows created after it but not this
    // one.
    HeadlessWindow(double scale) : scale_(scale) {}

    Rect bounds() const override { return bounds_; }
    void setBounds(const Rect& b) override { bounds_ = b; }
    // The argument is ignored, and a minimized window becomes restored, so after show isVisible is
    // true.
    void show(bool) override {
        visible_ = true;
        minimized_ = false;
    }
    void hide() override { visible_ = false; }
    void minimize() override { minimized_ = true; }
    void restore() override {
        minimized_ = false;
        visible_ = true;
    }
    // inputAllowed relies on this, so a minimized window refuses injected input even though
    // visible_ is still set.
    bool isVisible() const override { return visible_ && !minimized_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }
    // The dirty area only grows, through unite, until takeDirty hands it out and clears it.
    void invalidate(const Rect& area) override { dirty_ = dirty_.unite(area); }
    void beginDrag(Point) override {}
    void setCursor(Cursor) override {}
    double scale() const override { return scale_; }
    void setIcon(cairo_surface_t*) override {}
    bool hasAlpha() const override { return true; }

    // Clearing on read means each call reports only what was invalidated since the previous call.
    Rect takeDirty() {
        Rect d = dirty_;
        dirty_ = Rect{};
        return d;
    }

  private:
    double scale_;
    Rect bounds_;
    bool visible_ = false;
    bool minimized_ = false;
    bool enabled_ = true;
    Rect dirty_;
};

// The cast holds because createNativeWindow is the only place this host makes native windows, and
// it makes only HeadlessWindow.
HeadlessWindow* headless(Window& window) {
    return static_cast<HeadlessWindow*>(window.native());
}

// Example: left 10, right 30, top 20, bottom 40 gives the point (20, 30).
Point centre(const Rect& r) {
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

HeadlessHost::HeadlessHost() = default;

HeadlessHost::~HeadlessHost() = default;

std::unique_ptr<NativeWindow> HeadlessHost::createNativeWindow(Window&, const std::string&,
                                                               Window*) {
    return std::make_unique<HeadlessWindow>(scale_);
}

// The notify comes after the lock is released, so the woken loop does not block straight away on
// mutex_.
void HeadlessHost::post(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
}

// Each task is taken under the lock but run without it, so a task may post further tasks, which
// this same loop then runs. The function returns only once it finds the queue empty.
int HeadlessHost::runPending() {
    int ran = 0;
    while (true) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (tasks_.empty())
                return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ++ran;
    }
}

// The clock moves and the flag is set under mutex_, so a loop waiting in loopUntil wakes and fires
// the timers now due. No timers fire here.
void HeadlessHost::ManualClock::sleepMs(uint32_t step) {
    ms.fetch_add(step);
    {
        std::lock_guard<std::mutex> lock(host.mutex_);
        host.clockMoved_ = true;
    }
    host.posted_.notify_one();
}

// The clock moves forward only. If the compare fails, current is reloaded, and the loop ends once
// another thread has moved the clock to t or past it. Example: at 50, moveTo(30) leaves 50.
void HeadlessHost::ManualClock::moveTo(uint64_t t) {
    uint64_t current = ms.load();
    while (current < t && !ms.compare_exchange_weak(current, t)) {
    }
}

// The linear scan picks the smallest due time, and on a tie the smaller order, so timers due
// together fire in the order they were set or last fired.
bool HeadlessHost::fireNextTimer(uint64_t limit) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (next == timers_.end() || it->second.due < next->second.due ||
            (it->second.due == next->second.due && it->second.order < next->second.order))
            next = it;
    }
    if (next == timers_.end() || next->second.due > limit)
        return false;
    Window* window = next->first.first;
    const int id = next->first.second;
    // The clock shows the timer's own due time while its handler runs.
    clock_.moveTo(next->second.due);
    // Rescheduling happens before the handler, and the iterator is not used after it, so a handler
    // may kill or reset this timer. Example: period 100 set at 0, advance(250) fires at 100 and
    // 200, then due is 300.
    next->second.due += next->second.period;
    next->second.order = ++timerOrder_;
    window->handleTimer(id);
    return true;
}

// invoke, from another thread, hands the work to the UI thread and returns when it is done.
void HeadlessHost::advance(uint32_t ms) {
    if (isUiThread())
        advanceOnUiThread(ms);
    else
        invoke([this, ms] { advanceOnUiThread(ms); });
}

void HeadlessHost::advanceOnUiThread(uint32_t ms) {
    // The target is fixed from the starting clock, and tasks already posted run before the first
    // timer fires.
    const uint64_t target = clock_.ms.load() + ms;
    runPending();
    // Tasks posted by a timer handler run before the next timer fires.
    while (fireNextTimer(target))
        runPending();
    // This reaches the target even when no timer fired, and does not move back a clock a sleeper
    // pushed further.
    clock_.moveTo(target);
}

// Returns true when done() holds and false on quit. Draining tasks first lets a posted quit end
// the loop on the same turn.
bool HeadlessHost::loopUntil(const std::function<bool()>& done) {
    while (true) {
        runPending();
        if (quit_)
            return false;
        if (done())
            return true;
        // Timers whose time has come (a sleeper moved the clock); the loop
        // itself never moves it.
        if (fireNextTimer(clock_.ms.load()))
            continue;
        // The predicate is checked under mutex_, which post also holds, so a wakeup between the
        // checks above and the wait cannot be lost.
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [this] { return !tasks_.empty() || clockMoved_ || quit_; });
        // Clearing the flag means one sleepMs wakes the loop once.
        clockMoved_ = false;
    }
}

// Resetting quit_ lets the host run again after an earlier quit.
int HeadlessHost::run() {
    quit_ = false;
    loopUntil([] { return false; });
    return exitCode_;
}

void HeadlessHost::quit(int exitCode) {
    // As a task, so a quit posted before run() starts still ends it.
    post([this, exitCode] {
        exitCode_ = exitCode;
        quit_ = true;
    });
}

// Each window has its own result slot, which is nullopt until endModalLoop stores a code. A loop
// ended by quit returns 0, and the slot is erased either way.
int HeadlessHost::runModalLoop(Window& window) {
    modalResults_[&window].reset();
    loopUntil([&] { return modalResults_[&window].has_value(); });
    const int code = modalResults_[&window].value_or(0);
    modalResults_.erase(&window);
    return code;
}

void HeadlessHost::endModalLoop(Window& window, int code) {
    modalResults_[&window] = code;
}

void HeadlessHost::setTimer(Window& window, int id, uint32_t ms) {
    Timer t;
    // A zero period becomes 1 ms, so the timer's due time always moves forward and advance can get
    // past it. Example: at 40, ms 0 gives due 41.
    t.period = ms == 0 ? 1 : ms;
    t.due = clock_.ms.load() + t.period;
    t.order = ++timerOrder_;
    // Setting an existing window and id pair replaces it and restarts its period.
    timers_[TimerKey(&window, id)] = t;
}

void HeadlessHost::killTimer(Window& window, int id) {
    timers_.erase(TimerKey(&window, id));
}

void HeadlessHost::killTimers(Window& window) {
    // erase returns the next iterator, which keeps the walk valid while removing.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == &window)
            it = timers_.erase(it);
        else
            ++it;
    }
}

bool HeadlessHost::hasTimer(Window& window, int id) const {
    return timers_.count(TimerKey(&window, id)) != 0;
}

// The starting folder is recorded even on cancel. folderChoice_ is not consumed, so every call
// gets the same answer.
bool HeadlessHost::chooseFolder(Window*, const std::string&, std::string& folder) {
    folderChooserStarts_.push_back(folder);
    if (!folderChoice_)
        return false;
    folder = *folderChoice_;
    return true;
}

void HeadlessHost::messageBox(Window*, const std::string& caption, const std::string& text) {
    // The append goes through invoke, as advance does, so messageBoxes_ changes only on the UI
    // thread.
    invoke([&] { messageBoxes_.emplace_back(caption, text); });
}

// A window without a native window takes no input.
bool HeadlessHost::inputAllowed(Window& window) const {
    return window.native() != nullptr && window.native()->isEnabled() &&
           window.native()->isVisible();
}

bool HeadlessHost::moveTo(Window& window, Point p) {
    if (!inputAllowed(window))
        return false;
    window.handleMouseMove(p);
    return true;
}

bool HeadlessHost::clickAt(Window& window, Point p) {
    if (!inputAllowed(window))
        return false;
    // The move comes first so hover state matches the press point.
    window.handleMouseMove(p);
    if (window.handleMouseDown(p, MouseButton::Left) == PressResult::StartDrag)
        return true;  // a press in the caption starts a drag: no click
    // The press may leave the window without a native window, and then no release is sent.
    if (window.native() != nullptr)
        window.handleMouseUp(p, MouseButton::Left);
    return true;
}

bool HeadlessHost::click(Window& window, const std::string& controlName) {
    // Layout first, so pos() is current. A hidden control or an empty rectangle gives false.
    window.layoutIfNeeded();
    Control* c = window.findControl(controlName);
    if (c == nullptr || !c->isShown() || c->pos().empty())
        return false;
    return clickAt(window, centre(c->pos()));
}

bool HeadlessHost::selectItem(Window& window, const std::string& comboName, int index) {
    auto* combo = window.find<Combo>(comboName);
    // The combo is opened by clicking it, and if that click did not open it, nothing else happens.
    if (combo == nullptr || !click(window, comboName) || !combo->isOpen())
        return false;
    const Rect r = combo->listItemRect(index);
    // For an index with no item rectangle, the list is closed again before returning false.
    if (r.empty()) {
        combo->close();
        return false;
    }
    return clickAt(window, centre(r));
}

bool HeadlessHost::wheel(Window& window, Point p, int notches) {
    if (!inputAllowed(window))
        return false;
    window.handleWheel(p, notches);
    return true;
}

bool HeadlessHost::type(Window& window, const std::string& controlName, const std::string& text) {
    // The click gives the control focus, so the text goes to it.
    if (!click(window, controlName))
        return false;
    typeText(window, text);
    return true;
}

void HeadlessHost::typeText(Window& window, const std::string& text) {
    if (inputAllowed(window))
        window.handleTextInput(text);
}

void HeadlessHost::pressKey(Window& window, Key key, uint32_t modifiers, char32_t character) {
    if (!inputAllowed(window))
        return;
    window.handleKey(KeyEvent{key, modifiers, character});
}

void HeadlessHost::requestClose(Window& window) {
    if (window.native() != nullptr && window.native()->isEnabled())
        window.handleCloseRequest();
}

Image HeadlessHost::render(Window& window) {
    window.layoutIfNeeded();
    const Size size = window.clientSize();
    // The pixel size is rounded and is at least 1. Example: 101 by 50 at scale 1.5 gives 152 by
    // 75.
    const int w = std::max(1, static_cast<int>(size.width * scale_ + 0.5));
    const int h = std::max(1, static_cast<int>(size.height * scale_ + 0.5));
    Image image = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // With the device scale set, paint works in logical units while the surface holds pixels.
    cairo_surface_set_device_scale(image.get(), scale_, scale_);
    cairo_t* cr = cairo_create(image.get());
    window.paint(cr, Rect::fromSize(0, 0, size.width, size.height));
    cairo_destroy(cr);
    // The flush completes drawing before the caller reads pixels or writes a PNG.
    cairo_surface_flush(image.get());
    return image;
}

bool HeadlessHost::renderToPng(Window& window, const std::string& path) {
    Image image = render(window);
    if (cairo_surface_write_to_png(image.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        uikit::logInfo() << " uikit: cannot write " << path;
        return false;
    }
    return true;
}

Rect HeadlessHost::takeDirty(Window& window) {
    // Layout first, so invalidations that layout causes are included.
    window.layoutIfNeeded();
    return window.native() != nullptr ? headless(window)->takeDirty() : Rect{};
}

}  // namespace uikit
