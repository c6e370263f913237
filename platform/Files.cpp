/*
 * Wraps the POSIX calls the installer uses for files: existence checks with lstat, opening for
 * writing with O_NOFOLLOW, an atomic replace through a temporary sibling, recursive folder
 * creation and whole-file reads. The read and write loops retry after EINTR and continue after
 * short transfers, and descriptors are held in UniqueFd so that every early return closes them.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace platform {
namespace {

// Loops because write may transfer fewer bytes than asked. A zero-byte or failed write that is not
// an interrupt ends the loop with false, and what was already written stays in the file. Empty
// contents write nothing and return true.
bool writeAll(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The temporary sits beside the target so the later rename stays within one folder. The process id
// and a per-thread random number keep concurrent writers apart, and O_EXCL at the open refuses any
// name that already exists.
std::string temporarySibling(const std::string& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(random() % 1000000007);
}

}  // namespace

bool pathExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that is already missing counts as success. errno is read only when unlink failed, because
// the || stops at a successful unlink.
bool deleteFileIfExists(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

UniqueFd openForWriting(const std::string& path, WriteMode mode, int permissions) {
    // O_NOFOLLOW makes open fail when the last component is a symbolic link. KeepContents adds
    // neither O_TRUNC nor O_APPEND, so writes start at offset 0 over the old bytes.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (mode == WriteMode::Truncate)
        flags |= O_TRUNC;
    if (mode == WriteMode::Append)
        flags |= O_APPEND;
    return UniqueFd(::open(path.c_str(), flags, permissions));
}

UniqueFile openStreamForWriting(const std::string& path, WriteMode mode, int permissions) {
    UniqueFd fd = openForWriting(path, mode, permissions);
    if (!fd)
        return UniqueFile();
    const char* streamMode = mode == WriteMode::Append ? "a" : "w";
    // fdopen does not reopen the file, so the "w" mode does not truncate; only the open flags do.
    // The descriptor is released only after fdopen succeeds, because from then on fclose closes
    // it.
    FILE* stream = ::fdopen(fd.get(), streamMode);
    if (!stream)
        return UniqueFile();
    fd.release();
    return UniqueFile(stream);
}

bool replaceFileAtomically(const std::string& path, const std::string& contents, int permissions) {
    const std::string temporary = temporarySibling(path);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       permissions));
    if (!fd)
        return false;
    // The fsync comes before the rename, so the new contents are on disk before the name points at
    // them.
    const bool written = writeAll(fd.get(), contents) && ::fsync(fd.get()) == 0;
    fd.reset();
    // On a failed write or rename the temporary is removed, and `path` is left untouched in both
    // cases.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool createFolders(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info;
    // An existing path ends the recursion, and the result is true only for a folder; stat follows
    // links.
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // find_last_not_of skips trailing slashes first, so "a/b/" splits at index 1 and the parent is
    // "a". A slash at 0 means a name directly under "/", which needs no parent.
    const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
    if (slash != std::string::npos && slash > 0)
        createFolders(path.substr(0, slash));
    // EEXIST is tolerated because something else may create the folder in the meantime. The final
    // stat, not the parent's ignored result, decides success.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool readWholeFile(const std::string& path, std::string& contents) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    // Reads into a local string and swaps it in only after reaching the end of the file, so
    // `contents` is unchanged when a read fails midway.
    std::string read;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read.append(buffer, static_cast<size_t>(n));
    }
    contents.swap(read);
    return true;
}

}  // namespace platform
