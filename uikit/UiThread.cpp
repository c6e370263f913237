#include "uikit/UiThread.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "uikit/KitLog.h"

namespace uikit {
namespace {

// The UI thread, or a default id (no thread) while no host exists. Atomic,
// because every thread reads it while the host is made and released on the
// UI thread (std::thread::id is trivially copyable, so this is allowed).
std::atomic<std::thread::id> g_uiThread{std::thread::id()};

}  // namespace

void setUiThread() {
    g_uiThread.store(std::this_thread::get_id(), std::memory_order_release);
}

void clearUiThread() {
    g_uiThread.store(std::thread::id(), std::memory_order_release);
}

bool isUiThread() {
    const std::thread::id ui = g_uiThread.load(std::memory_order_acquire);
    return ui == std::thread::id() || ui == std::this_thread::get_id();
}

void requireUiThread(const char* what) {
    if (isUiThread())
        return;
    uikit::logError() << " uikit: " << what << " called off the UI thread";
    std::abort();
}

}  // namespace uikit
