// Free space through statvfs on the nearest existing ancestor of a folder, so
// a folder that is still to be created is measured on the file system that
// will hold it.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/DiskSpace.h"
#include "platform/NoDestructor.h"

namespace platform {
namespace {

class StatvfsDiskSpace : public DiskSpace {
  public:
    bool query(const std::string& folder, DiskSpaceFacts& facts) override {
        const std::string existing = nearestExistingAncestor(folder);
        if (existing.empty())
            return false;
        struct statvfs fs {};
        if (statvfs(existing.c_str(), &fs) != 0)
            return false;
        facts.availableBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        facts.totalFreeBytes = static_cast<uint64_t>(fs.f_bfree) * fs.f_frsize;
        facts.fileSystemId = static_cast<uint64_t>(fs.f_fsid);
        return true;
    }
};

}  // namespace

std::string nearestExistingAncestor(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return std::string();
    std::string candidate = path;
    for (;;) {
        while (candidate.size() > 1 && candidate.back() == '/')
            candidate.pop_back();
        struct stat st {};
        if (candidate == "/" || stat(candidate.c_str(), &st) == 0)
            return candidate;
        candidate.erase(candidate.find_last_of('/') + 1);
    }
}

DiskSpace& diskSpace() {
    static NoDestructor<StatvfsDiskSpace> space;
    return space.get();
}

}  // namespace platform
