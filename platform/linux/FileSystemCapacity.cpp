/*
 * Reports the total size of the file system holding a path, walking up to the nearest folder that
 * exists.
 */
#include "platform/FileSystemCapacity.h"

#include <sys/statvfs.h>

#include <limits>

namespace platform {
namespace {

// The folder holding `path` ("/" for "/x", "." for "x"); empty at the root.
std::string parentOf(const std::string& path) {
    // "/a/b/" gives "/a", "/x" gives "/", "x" gives ".", and both "." and "/" give "", which ends
    // the walk.
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return {};  // "/" or "": nothing above
    auto slash = path.rfind('/', end);
    if (slash == std::string::npos)
        return path == "." ? std::string() : ".";
    auto keep = path.find_last_not_of('/', slash);
    return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

}  // namespace

int64_t fileSystemCapacity(const std::string& path) {
    // A path that does not exist yet takes the size of its nearest existing ancestor, and ""
    // starts at ".". Nothing statable gives 0.
    for (std::string at = path.empty() ? "." : path; !at.empty(); at = parentOf(at)) {
        struct statvfs info {};
        if (::statvfs(at.c_str(), &info) != 0)
            continue;
        // f_frsize is the unit of f_blocks; f_bsize is used only when f_frsize is 0.
        unsigned long long blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
        unsigned long long blocks = info.f_blocks;
        const auto most = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
        if (blockSize == 0)
            return 0;
        // This is total capacity, not free space: 1000 blocks of 4096 give 4096000. A product past
        // int64 is clamped to its largest value.
        return static_cast<int64_t>(blocks > most / blockSize ? most : blocks * blockSize);
    }
    return 0;
}

}  // namespace platform
