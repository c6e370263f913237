// The installer's private working folder (<temp>/<product name>): it holds
// the run log and the download, and the installer writes there as root, so it
// must be a real folder that only the current user controls.
#pragma once

#include <string>

namespace platform {

// Creates `path` with any missing parents (mode 0700) and checks it: it must
// be a directory, not a symbolic link, and owned by the effective user; its
// mode is tightened to 0700. Returns 1 when the folder is usable, else 0 with
// the reason in `why`.
int makePrivateFolder(const std::string& path, std::string& why);

}  // namespace platform
