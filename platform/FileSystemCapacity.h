// The size of the file system a path lives on.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Total bytes of the file system that holds `path`, or would hold it: a
// missing path is measured on its nearest existing ancestor folder. Used as
// a bound on what a single file there could ever be. 0 when unknown.
int64_t fileSystemCapacity(const std::string& path);

}  // namespace platform
