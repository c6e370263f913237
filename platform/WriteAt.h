// Writing into an open file at a given position: several writers fill
// different regions of one file without sharing a file position.
#pragma once

#include <cstdint>

namespace platform {

// Writes `size` bytes of `data` at byte `offset` of the open file `fd`
// without moving its file position, going on after interruptions and
// partial writes. Returns the bytes written: `size`, or fewer when the file
// refused the rest (errno then says why).
int64_t writeAt(int fd, const char* data, int64_t size, int64_t offset);

}  // namespace platform
