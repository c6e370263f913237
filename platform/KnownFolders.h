// Folders the installer knows by role. Each root can be moved by an
// environment variable for tests and demos (README.md, "Settings").
//
// Run as root the installer installs for the whole machine; run as a normal
// user (the usual way a downloaded program is started) it installs for that
// user, in the user's own data and state folders.
#pragma once

#include <string>

namespace platform {

// Where programs are installed: $COPPERLEAF_PROGRAM_FILES, else for root
// "/opt", for a user $XDG_DATA_HOME, else "$HOME/.local/share".
std::string programFilesFolder();
// The same for an explicit kind of user (tests).
std::string programFilesFolder(bool asRoot);

// The user's temporary folder: a per-user folder that survives a restart, so
// that a download can resume after one. $TMPDIR if set, else
// $XDG_CACHE_HOME, else "$HOME/.cache". Returns false (and leaves `folder`
// alone) when none of them is set.
bool userTempFolder(std::string& folder);

// The installer's machine-wide state (registry store, cookie file, library
// log): $COPPERLEAF_STATE_DIR, else for root "/var/lib/brackwell", for a user
// "$XDG_STATE_HOME/brackwell", else "$HOME/.local/state/brackwell".
std::string machineStateFolder();
std::string machineStateFolder(bool asRoot);

// Whether the process runs as root (effective user id 0).
bool runsAsRoot();

}  // namespace platform
