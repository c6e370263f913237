/*
 * Shrinks a regular file to a given length, returning 0 on success or an errno value on failure.
 */
#include "platform/FileLength.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/UniqueFd.h"

namespace platform {

int cutFileTo(const std::string& path, int64_t length) {
    if (length < 0)
        return EINVAL;
    // O_NONBLOCK: opening something other than a file (a FIFO) must not hang.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return errno == ENOENT ? 0 : errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    // Files are never lengthened: a 10-byte file cut to 20 stays at 10 bytes.
    if (info.st_size <= length)
        return 0;
    // ftruncate is retried when a signal interrupts it; any other error is returned.
    while (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace platform
