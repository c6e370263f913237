// The GTK 3 host: each window is an undecorated GTK window with one drawing
// area the kit paints with cairo; the GLib main loop runs timers, posted
// tasks and modal loops.
#pragma once

#include <memory>

#include "uikit/Host.h"

namespace uikit {

// Opens the default display and returns the host, or null (logged) when
// there is no display. The calling thread becomes the UI thread.
std::unique_ptr<Host> makeGtkHost();

}  // namespace uikit
