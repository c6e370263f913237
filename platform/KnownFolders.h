// Folders the installer knows by role. Each root can be moved by an
// environment variable for tests and demos (README.md, "Settings").
#pragma once

#include <string>

namespace platform {

// Where programs are installed: $COPPERLEAF_PROGRAM_FILES, else "/opt".
std::string programFilesFolder();

// The user's temporary folder: a per-user folder that survives a restart, so
// that a download can resume after one. $TMPDIR if set, else
// $XDG_CACHE_HOME, else "$HOME/.cache". Returns false (and leaves `folder`
// alone) when none of them is set.
bool userTempFolder(std::string& folder);

// The installer's machine-wide state (registry store, cookie file, library
// log): $COPPERLEAF_STATE_DIR, else "/var/lib/brackwell".
std::string machineStateFolder();

}  // namespace platform
