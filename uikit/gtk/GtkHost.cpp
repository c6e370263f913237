#include "uikit/gtk/GtkHost.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "uikit/KitLog.h"
#include "uikit/Window.h"
#include "uikit/gtk/GtkNativeWindow.h"

namespace uikit {
namespace {

class GtkHost;

struct TimerData {
    GtkHost* host;
    Window* window;
    int id;
};

class GtkHost : public Host {
  public:
    // Fontconfig reads its configuration and font caches on first use; that
    // runs while the caller loads the skin and builds its first window, so
    // the first paint does not wait. It starts only once GTK is initialised:
    // GTK's accessibility bridge may fork a helper during gtk_init, and a
    // forked child of a process whose other thread is inside the allocator
    // can hang for ever on the allocator's lock (seen under AddressSanitizer).
    GtkHost() : fontWarmUp_([] { FcInit(); }) {}

    ~GtkHost() override {
        finishFontWarmUp();
        for (auto& [key, source] : timers_)
            g_source_remove(source);
        std::lock_guard<std::mutex> lock(mutex_);
        if (idleSource_ != 0)
            g_source_remove(idleSource_);
    }

    std::unique_ptr<NativeWindow> createNativeWindow(Window& window, const std::string& title,
                                                     Window* owner) override {
        GtkWindow* ownerWindow = nullptr;
        if (owner != nullptr) {
            if (auto* native = dynamic_cast<GtkNativeWindow*>(owner->native()))
                ownerWindow = native->gtkWindow();
        }
        return std::make_unique<GtkNativeWindow>(window, title, ownerWindow);
    }

    int run() override {
        finishFontWarmUp();
        if (quitting_)
            return exitCode_;
        runLoop();
        return exitCode_;
    }

    // Ends every loop: run(), the modal loops, and the system dialogs that
    // run loops of their own (answered as cancelled). Dialogs asked for
    // afterwards return at once.
    void quit(int exitCode) override {
        post([this, exitCode] {
            quitting_ = true;
            exitCode_ = exitCode;
            for (GtkDialog* dialog : dialogs_)
                gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
            for (GMainLoop* loop : loops_)
                g_main_loop_quit(loop);
        });
    }

    void post(Task task) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        if (idleSource_ == 0)
            idleSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkHost::drain, this, nullptr);
    }

    int runModalLoop(Window& window) override {
        if (quitting_)
            return 0;
        modalCodes_[&window] = 0;
        GMainLoop* loop = runLoopHandle();
        modalLoops_[&window] = loop;
        g_main_loop_run(loop);
        loops_.pop_back();
        g_main_loop_unref(loop);
        modalLoops_.erase(&window);
        const int code = modalCodes_[&window];
        modalCodes_.erase(&window);
        return code;
    }

    void endModalLoop(Window& window, int code) override {
        modalCodes_[&window] = code;
        auto it = modalLoops_.find(&window);
        if (it != modalLoops_.end())
            g_main_loop_quit(it->second);
    }

    void setTimer(Window& window, int id, uint32_t ms) override {
        killTimer(window, id);
        auto* data = new TimerData{this, &window, id};  // freed by the source
        timers_[{&window, id}] = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &GtkHost::onTimer, data,
                                                    &GtkHost::freeTimer);
    }

    void killTimer(Window& window, int id) override {
        auto it = timers_.find({&window, id});
        if (it == timers_.end())
            return;
        g_source_remove(it->second);
        timers_.erase(it);
    }

    void killTimers(Window& window) override {
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->first.first == &window) {
                g_source_remove(it->second);
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    Rect screenArea() const override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor == nullptr)
            return Rect::fromSize(0, 0, 1024, 768);
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        return Rect::fromSize(area.x, area.y, area.width, area.height);
    }

    bool chooseFolder(Window* owner, const std::string& title, std::string& folder) override {
        if (quitting_)
            return false;
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            title.c_str(), gtkWindowOf(owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
            GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
        // Open at the given folder, or at its nearest existing parent.
        std::string start = folder;
        while (!start.empty() && !g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
            gchar* parent = g_path_get_dirname(start.c_str());
            start = parent == nullptr || start == parent ? std::string() : std::string(parent);
            g_free(parent);
        }
        if (!start.empty())
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
        bool chosen = false;
        if (runDialog(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                folder = name;
                g_free(name);
                chosen = true;
            }
        }
        gtk_widget_destroy(dialog);
        return chosen;
    }

    void messageBox(Window* owner, const std::string& caption, const std::string& text) override {
        if (quitting_)
            return;
        invoke([&] {
            if (quitting_)
                return;
            GtkWidget* dialog =
                gtk_message_dialog_new(gtkWindowOf(owner), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                       GTK_BUTTONS_OK, "%s", text.c_str());
            gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
            runDialog(GTK_DIALOG(dialog));
            gtk_widget_destroy(dialog);
        });
    }

    std::string clipboardText() override {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gchar* text = gtk_clipboard_wait_for_text(clipboard);
        std::string result = text != nullptr ? text : "";
        g_free(text);
        return result;
    }

    void setClipboardText(const std::string& text) override {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                               static_cast<gint>(text.size()));
    }

  private:
    void finishFontWarmUp() {
        if (fontWarmUp_.joinable())
            fontWarmUp_.join();
    }

    static GtkWindow* gtkWindowOf(Window* window) {
        if (window == nullptr)
            return nullptr;
        auto* native = dynamic_cast<GtkNativeWindow*>(window->native());
        return native != nullptr ? native->gtkWindow() : nullptr;
    }

    // gtk_dialog_run, with the dialog known to quit() while it runs.
    int runDialog(GtkDialog* dialog) {
        dialogs_.push_back(dialog);
        const int response = gtk_dialog_run(dialog);
        dialogs_.erase(std::find(dialogs_.begin(), dialogs_.end(), dialog));
        return response;
    }

    GMainLoop* runLoopHandle() {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        loops_.push_back(loop);
        return loop;
    }

    void runLoop() {
        GMainLoop* loop = runLoopHandle();
        g_main_loop_run(loop);
        loops_.pop_back();
        g_main_loop_unref(loop);
    }

    // Runs the oldest posted task. The next one gets its own idle source
    // first, so a task that runs a nested (modal) loop does not hold back
    // the tasks after it, and the order stays first in, first out.
    static gboolean drain(gpointer p) {
        auto* host = static_cast<GtkHost*>(p);
        Task task;
        {
            std::lock_guard<std::mutex> lock(host->mutex_);
            host->idleSource_ = 0;
            if (host->tasks_.empty())
                return G_SOURCE_REMOVE;
            task = std::move(host->tasks_.front());
            host->tasks_.pop_front();
            if (!host->tasks_.empty())
                host->idleSource_ =
                    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkHost::drain, host, nullptr);
        }
        task();
        return G_SOURCE_REMOVE;
    }

    static gboolean onTimer(gpointer p) {
        auto* data = static_cast<TimerData*>(p);
        data->window->handleTimer(data->id);
        return G_SOURCE_CONTINUE;
    }

    static void freeTimer(gpointer p) { delete static_cast<TimerData*>(p); }

    std::mutex mutex_;
    std::deque<Task> tasks_;
    guint idleSource_ = 0;
    std::vector<GMainLoop*> loops_;
    std::vector<GtkDialog*> dialogs_;  // system dialogs running, innermost last
    std::map<Window*, GMainLoop*> modalLoops_;
    std::map<Window*, int> modalCodes_;
    std::map<std::pair<Window*, int>, guint> timers_;
    std::atomic<bool> quitting_{false};  // read by threads that ask for a message box
    int exitCode_ = 0;
    std::thread fontWarmUp_;
};

}  // namespace

std::unique_ptr<Host> makeGtkHost() {
    // The kit paints with cairo in software; probing OpenGL at start-up only
    // costs time (about half of GTK's start on a plain X server).
    g_setenv("GDK_GL", "disable", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) {
        uikit::logInfo() << " uikit: no display for the GTK host";
        return nullptr;
    }
    return std::make_unique<GtkHost>();
}

}  // namespace uikit
