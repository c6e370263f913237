#include "platform/KnownFolders.h"

#include <cstdlib>

#include "platform/Paths.h"

namespace platform {
namespace {

// The value of an environment variable, or "" when unset or empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string programFilesFolder() {
    const std::string moved = environment("COPPERLEAF_PROGRAM_FILES");
    return moved.empty() ? "/opt" : moved;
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
    folder = found;
    return true;
}

std::string machineStateFolder() {
    const std::string moved = environment("COPPERLEAF_STATE_DIR");
    return moved.empty() ? "/var/lib/brackwell" : moved;
}

}  // namespace platform
