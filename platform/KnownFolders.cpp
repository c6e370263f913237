/*
 * Chooses the installer's install and state folders from the environment. Each choice checks its
 * override variable first, then returns a fixed system folder for root, and for other users an XDG
 * variable or a folder under HOME. It falls back to the system folder when neither is set.
 */
#include "platform/KnownFolders.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Paths.h"

namespace platform {
namespace {

// The value of an environment variable, or "" when unset or empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and set-but-empty look the same to callers, which test only empty().
    return value ? std::string(value) : std::string();
}

// $<variable> when set, else $HOME/<underHome>; "" when neither is known.
std::string xdgFolder(const char* variable, const char* underHome) {
    const std::string set = environment(variable);
    if (!set.empty())
        return set;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : joinPath(home, underHome);
}

}  // namespace

bool runsAsRoot() {
    // Uses the effective user id, so a setuid run counts as root.
    return ::geteuid() == 0;
}

std::string programFilesFolder() {
    return programFilesFolder(runsAsRoot());
}

std::string programFilesFolder(bool asRoot) {
    const std::string moved = environment("COPPERLEAF_PROGRAM_FILES");
    if (!moved.empty())
        return moved;
    if (asRoot)
        return "/opt";
    // A normal user with neither XDG_DATA_HOME nor HOME set gets "/opt" as well.
    const std::string user = xdgFolder("XDG_DATA_HOME", ".local/share");
    return user.empty() ? "/opt" : user;
}

bool userTempFolder(std::string& folder) {
    std::string found = environment("TMPDIR");
    if (found.empty())
        found = environment("XDG_CACHE_HOME");
    if (found.empty()) {
        const std::string home = environment("HOME");
        if (home.empty())
            return false;
        found = joinPath(home, ".cache");
    }
    // `folder` is assigned only after a candidate was found, so a false return leaves it alone.
    folder = found;
    return true;
}

std::string machineStateFolder() {
    return machineStateFolder(runsAsRoot());
}

std::string machineStateFolder(bool asRoot) {
    const std::string moved = environment("COPPERLEAF_STATE_DIR");
    if (!moved.empty())
        return moved;
    if (asRoot)
        return "/var/lib/brackwell";
    const std::string user = xdgFolder("XDG_STATE_HOME", ".local/state");
    // Under a user folder "brackwell" is appended (XDG_STATE_HOME=/s gives "/s/brackwell"). The
    // override and the root path are used as they stand.
    return user.empty() ? "/var/lib/brackwell" : joinPath(user, "brackwell");
}

}  // namespace platform
