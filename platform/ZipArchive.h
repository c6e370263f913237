// Read-only access to a zip archive held in memory (the skin archive linked
// into the executable) or in a file. Entry paths may use "\" or "/".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct zip;

namespace platform {

class ZipArchive {
  public:
    // Opens an archive over `size` bytes at `data`, which must outlive the archive.
    // Returns null when the bytes are not a zip archive.
    static std::unique_ptr<ZipArchive> openMemory(const void* data, size_t size);
    // Opens an archive file; null when it cannot be read.
    static std::unique_ptr<ZipArchive> openFile(const std::string& path);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Reads a whole entry. Returns 1 with the bytes in `contents`, or 0 when
    // the entry does not exist or cannot be read (`contents` unchanged).
    int readEntry(const std::string& path, std::string& contents) const;
    bool hasEntry(const std::string& path) const;
    // Every file entry, with "/" separators.
    std::vector<std::string> entryNames() const;

  private:
    explicit ZipArchive(zip* archive) : archive_(archive) {}

    zip* archive_;
    mutable std::mutex mutex_;  // libzip handles are not thread-safe
};

}  // namespace platform
