// The one UI thread: the thread that created the host. Controls of a live
// window may be changed only on it; a change from another thread is a
// programming error that stops the process with a log line.
#pragma once

namespace uikit {

// Marks the calling thread as the UI thread (the host does this).
void setUiThread();
// Forgets the UI thread (the host's destructor); afterwards every thread passes.
void clearUiThread();
// True on the UI thread, and on every thread while no host exists.
bool isUiThread();
// Logs `what` and aborts unless isUiThread().
void requireUiThread(const char* what);

}  // namespace uikit
