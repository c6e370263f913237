/*
 * Wraps one libzip handle for reading an archive from a memory buffer or from a file. The factory
 * functions return null instead of a half-made object. Every reader takes the shared mutex because
 * all calls use the one handle. Entry paths are normalised before each lookup, so "\skin\a.png"
 * and "skin/a.png" name the same entry.
 */
#include "platform/ZipArchive.h"

#include <zip.h>

#include "platform/Text.h"

namespace platform {
namespace {

std::string normalizeEntryPath(const std::string& path) {
    std::string normalized = replaceAll(path, "\\", "/");
    while (!normalized.empty() && normalized.front() == '/')
        normalized.erase(0, 1);
    return normalized;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::openMemory(const void* data, size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 means the source never frees the caller's bytes, so they must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A source that failed to open is still the caller's to free; on success the archive owns
        // it and releases it on discard.
        zip_source_free(source);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return nullptr;
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

ZipArchive::~ZipArchive() {
    // zip_discard closes without writing anything back, which matches the read-only open.
    zip_discard(archive_);
}

int ZipArchive::readEntry(const std::string& path, std::string& contents) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = normalizeEntryPath(path);
    zip_stat_t info;
    zip_stat_init(&info);
    // An entry of unknown size counts as unreadable, because the buffer below is sized from it.
    if (zip_stat(archive_, name.c_str(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
        return 0;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive_, name.c_str(), 0),
                                                           &zip_fclose);
    if (!file)
        return 0;
    std::string read(info.size, '\0');
    zip_uint64_t done = 0;
    while (done < info.size) {
        // zip_fread may return fewer bytes than asked. A zero or negative return before the full
        // size counts as failure, and `contents` is left untouched.
        const zip_int64_t n = zip_fread(file.get(), &read[done], info.size - done);
        if (n <= 0)
            return 0;
        done += static_cast<zip_uint64_t>(n);
    }
    // Swapping only after a complete read keeps `contents` unchanged on every failure path.
    contents.swap(read);
    return 1;
}

bool ZipArchive::hasEntry(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return zip_name_locate(archive_, normalizeEntryPath(path).c_str(), 0) >= 0;
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        // Names ending in "/" are folder entries and empty names are skipped, so only files are
        // listed.
        if (name && *name && name[std::char_traits<char>::length(name) - 1] != '/')
            names.push_back(name);
    }
    return names;
}

}  // namespace platform
