/*
 * Makes the thread that constructs the Host the UI thread, and releases that mark when the Host is
 * destroyed. invoke runs a task on the UI thread and blocks the caller until the task finishes.
 * endProcess ends the process through a replaceable, process-wide ender that a mutex guards.
 */
#include "uikit/Host.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "uikit/UiThread.h"

namespace uikit {
namespace {

std::mutex g_enderMutex;
Host::ProcessEnder g_ender;

}  // namespace

Host::Host() {
    setUiThread();
}

Host::~Host() {
    clearUiThread();
}

void Host::invoke(const Task& task) {
    if (isUiThread()) {
        task();
        return;
    }
    // The mutex, condition variable and flag live on this stack. The wait below does not return
    // until the posted task has set finished under the lock, so they outlive the task's use of
    // them.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    post([&] {
        task();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void Host::endProcess(int exitCode) {
    ProcessEnder ender;
    {
        std::lock_guard<std::mutex> lock(g_enderMutex);
        // The ender is copied under the lock and called outside it, so an ender may itself call
        // setProcessEnder without deadlocking.
        ender = g_ender;
    }
    if (ender) {
        ender(exitCode);
        return;
    }
    std::_Exit(exitCode);  // as abrupt as _exit: no exit handlers, no flushing
}

void Host::setProcessEnder(ProcessEnder ender) {
    std::lock_guard<std::mutex> lock(g_enderMutex);
    g_ender = std::move(ender);
}

}  // namespace uikit
