// Free space of the file system that holds a folder, and which file system
// that is.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct DiskSpaceFacts {
    // Bytes the calling user may still write.
    uint64_t availableBytes = 0;
    // All free bytes, including those reserved for the superuser.
    uint64_t totalFreeBytes = 0;
    // The file system's identifier, which tells one mounted file system
    // from another on this machine; 0 when the system gives none.
    uint64_t fileSystemId = 0;
};

class DiskSpace {
  public:
    virtual ~DiskSpace() = default;
    // The free space of the file system that holds `folder`, which need not
    // exist yet: its nearest existing ancestor decides. False when `folder`
    // is not an absolute path or the file system cannot be asked.
    virtual bool query(const std::string& folder, DiskSpaceFacts& facts) = 0;
};

// The process's source (statvfs). Lives for the whole process.
DiskSpace& diskSpace();

// The nearest existing ancestor of the absolute path `path` (the path itself
// when it exists; "/" at worst). Empty when `path` is not absolute.
std::string nearestExistingAncestor(const std::string& path);

}  // namespace platform
