/*
 * Opens a file read-only with a sequential-access hint. It then reads from it in chunks, retrying
 * interrupted reads, so callers only see data, end of file (0) or a real error.
 */
#include "platform/SequentialReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int SequentialReader::open(const std::string& path) {
    file_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file_)
        return errno;
    ::posix_fadvise(file_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

// Returns the byte count, where 0 means end of file. On failure it returns -1 and sets `error`,
// which is EBADF when open has not succeeded.
int64_t SequentialReader::read(unsigned char* buffer, size_t size, int& error) {
    if (!file_) {
        error = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(file_.get(), buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

}  // namespace platform
