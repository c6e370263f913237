// File operations of the installer. Every write opens without following a
// symbolic link in the last component: the installer runs as root, and a link
// planted where it writes must never redirect that write.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/UniqueFd.h"

namespace platform {

// True when something (file, folder, ...) exists at `path`; links are not followed.
bool pathExists(const std::string& path);

// True when `path` is a regular file (links are not followed).
bool fileExists(const std::string& path);

// Creates the folder `path` with any missing parents (mode 0755, less the
// umask). True when a folder (or a link to one) is there afterwards, whether
// or not this call made it.
bool createFolders(const std::string& path);

// Deletes the file if it exists. Returns true when no file is left there.
bool deleteFileIfExists(const std::string& path);

enum class WriteMode { Truncate, Append, KeepContents };

// Opens `path` for writing, creating it with `permissions` when missing.
// Refuses (invalid fd, errno set) when the last component is a symbolic link.
UniqueFd openForWriting(const std::string& path, WriteMode mode, int permissions = 0644);

// The same as a C stream ("w", "a" or "r+" style by mode), closed by the deleter.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file)
            std::fclose(file);
    }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;
UniqueFile openStreamForWriting(const std::string& path, WriteMode mode, int permissions = 0644);

// Writes `contents` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so a crash leaves either the old or the new file.
bool replaceFileAtomically(const std::string& path, const std::string& contents,
                           int permissions = 0644);

// Reads a whole (small) file. Returns false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& contents);

}  // namespace platform
