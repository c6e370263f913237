/*
 * Writes all `size` bytes at `offset` with pwrite, leaving the file position alone. It retries
 * interrupted calls and returns the count actually written, which is short after an error or a
 * zero-byte write.
 */
#include "platform/WriteAt.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int64_t writeAt(int fd, const char* data, int64_t size, int64_t offset) {
    int64_t written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, data + written, static_cast<size_t>(size - written),
                                   static_cast<off_t>(offset + written));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write would make no progress, so it ends the loop like an error does.
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

}  // namespace platform
