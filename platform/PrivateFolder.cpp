/*
 * Creates the installer's private folder, then checks it through one descriptor opened without
 * following links. It rejects links and non-folders, requires ownership by the effective user and
 * resets the mode to 0700. Any failure returns 0 with a readable reason in `why`.
 */
#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

namespace platform {
namespace {

// mkdir -p; an existing component is fine.
bool makeFolders(const std::string& path, std::string& why) {
    // Calls mkdir on the prefix before each '/' and then on the whole path. Starting at index 1
    // skips creating "/" itself. Mode 0700 applies only to folders created here, less the umask.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create " + prefix + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

int makePrivateFolder(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no folder given";
        return 0;
    }
    if (!makeFolders(path, why))
        return 0;

    // Inspect and tighten through one descriptor, so that nothing can swap the
    // folder for a link between the check and the chmod.
    struct stat info;
    // The lstat only gives a clearer message for a link. O_NOFOLLOW on the open below still
    // refuses a link swapped in afterwards.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        why = path + " is a symbolic link";
        return 0;
    }
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        // ENOTDIR comes from O_DIRECTORY on a non-folder, and ELOOP from O_NOFOLLOW on a link.
        why = (errno == ENOTDIR || errno == ELOOP)
                  ? path + " is not a folder"
                  : "cannot open " + path + ": " + std::strerror(errno);
        return 0;
    }
    if (::fstat(folder.get(), &info) != 0) {
        why = "cannot inspect " + path + ": " + std::strerror(errno);
        return 0;
    }
    if (info.st_uid != ::geteuid()) {
        why = path + " belongs to another user";
        return 0;
    }
    // Compares every mode bit, including setuid, setgid and sticky, so 01700 is also reset. fchmod
    // is skipped when the mode is already exactly 0700.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) {
        why = "cannot restrict " + path + ": " + std::strerror(errno);
        return 0;
    }
    return 1;
}

}  // namespace platform
