#include "uikit/UiThread.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "src/support/Logging.h"

namespace uikit {
namespace {

std::atomic<bool> g_hasUiThread{false};
std::thread::id g_uiThread;

}  // namespace

void setUiThread() {
    g_uiThread = std::this_thread::get_id();
    g_hasUiThread.store(true);
}

void clearUiThread() {
    g_hasUiThread.store(false);
}

bool isUiThread() {
    return !g_hasUiThread.load() || g_uiThread == std::this_thread::get_id();
}

void requireUiThread(const char* what) {
    if (isUiThread())
        return;
    LOG(ERROR) << " uikit: " << what << " called off the UI thread";
    std::abort();
}

}  // namespace uikit
