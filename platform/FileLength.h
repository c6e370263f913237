// Shortening a file in place.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// When the regular file at `path` is longer than `length` bytes, cuts it to
// `length`; a shorter file, or no file at all, is left as it is. Opens
// without following a symbolic link in the last component and without
// creating anything. Returns 0 on success, else the system error (errno).
int cutFileTo(const std::string& path, int64_t length);

}  // namespace platform
