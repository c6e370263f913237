// A registry store kept in the file system: a key is a folder, a value a small
// file named after the value with the suffix ".sz" (REG_SZ, UTF-8 text) or
// ".msz" (REG_MULTI_SZ, each string followed by NUL, then one more NUL).
// Names are percent-encoded where a file name could not hold them.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/NoDestructor.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace platform {
namespace {

const char kStringSuffix[] = ".sz";
const char kMultiStringSuffix[] = ".msz";

// Percent-encodes the bytes a file name cannot hold or that would change its meaning: "/", "%",
// NUL and a leading "." (which could form "." or ".." or a hidden entry). "a/b" becomes "a%2Fb"
// and ".x" becomes "%2Ex". Every other byte, non-ASCII UTF-8 included, passes through unchanged.
std::string encodeName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool special = c == '/' || c == '%' || c == 0 || (i == 0 && c == '.');
        if (special) {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

// Splits a key at backslashes and drops empty parts, so "\Software\\Vendor\" gives {"Software",
// "Vendor"}. The appended backslash flushes the final part.
std::vector<std::string> splitKey(const std::string& key) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : key + "\\") {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// The entry of `folder` whose name equals `wanted` ignoring case, or "".
std::string findEntry(const std::string& folder, const std::string& wanted) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir)
        return std::string();
    while (const dirent* entry = readdir(dir.get())) {
        // Comparing without case makes names match the way registry names do. The on-disk spelling
        // is returned so later paths use it.
        if (equalsIgnoreCase(entry->d_name, wanted))
            return entry->d_name;
    }
    return std::string();
}

// Implements RegistryStore over folders under root_. Every public method takes mutex_, so calls on
// one store run one at a time, and the private helpers rely on that lock being held.
class FileRegistryStore final : public RegistryStore {
  public:
    explicit FileRegistryStore(std::string root) : root_(std::move(root)) {}

    bool keyExists(const std::string& key) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder;
        // Walks the key without creating anything; any missing part gives false.
        return resolveKey(key, false, folder);
    }

    bool createKey(const std::string& key) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder;
        // Creates the root and every missing part of the key.
        return resolveKey(key, true, folder);
    }

    bool readString(const std::string& key, const std::string& name, std::string& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return readValue(key, name, kStringSuffix, value);
    }

    bool writeString(const std::string& key, const std::string& name,
                     const std::string& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return writeValue(key, name, kStringSuffix, value);
    }

    bool readMultiString(const std::string& key, const std::string& name,
                         std::vector<std::string>& values) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string raw;
        if (!readValue(key, name, kMultiStringSuffix, raw))
            return false;
        std::vector<std::string> parsed;
        size_t start = 0;
        // Takes strings up to the first empty one, which is the closing extra NUL. "a\0b\0\0"
        // gives "a" and "b", then stops at the empty string at offset 4. A missing value returns
        // false and leaves `values` unchanged.
        for (size_t end; (end = raw.find('\0', start)) != std::string::npos && end > start;
             start = end + 1)
            parsed.push_back(raw.substr(start, end - start));
        values.swap(parsed);
        return true;
    }

    bool writeMultiString(const std::string& key, const std::string& name,
                          const std::vector<std::string>& values) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string raw;
        for (const std::string& value : values) {
            // Empty strings are dropped because the reader would take one as the end of the list.
            if (value.empty())
                continue;
            raw += value;
            raw += '\0';
        }
        // This is the closing NUL. An empty vector is stored as a single NUL and reads back as
        // empty.
        raw += '\0';
        return writeValue(key, name, kMultiStringSuffix, raw);
    }

    bool deleteValue(const std::string& key, const std::string& name) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder;
        // A missing key means the value is already gone, so it counts as success.
        if (!resolveKey(key, false, folder))
            return true;
        // Both suffixes are tried so the name disappears whichever type it was stored as.
        for (const char* suffix : {kStringSuffix, kMultiStringSuffix}) {
            const std::string existing = findEntry(folder, encodeName(name) + suffix);
            if (!existing.empty() && !deleteFileIfExists(joinPath(folder, existing)))
                return false;
        }
        return true;
    }

  private:
    // Walks (and with `create`, makes) the key's folders; `folder` receives
    // the key's folder.
    bool resolveKey(const std::string& key, bool create, std::string& folder) {
        std::string current = root_;
        // When creating, the root and its parents are made first. When only reading, a missing
        // root means no key exists.
        if (create && !makeFolder(current, true))
            return false;
        if (!create && !pathExists(current))
            return false;
        for (const std::string& part : splitKey(key)) {
            const std::string encoded = encodeName(part);
            // The case-free lookup reuses an existing folder under its own spelling. Only a
            // missing part is created, under its encoded name.
            std::string existing = findEntry(current, encoded);
            if (existing.empty()) {
                if (!create)
                    return false;
                existing = encoded;
                if (!makeFolder(joinPath(current, existing), false))
                    return false;
            }
            current = joinPath(current, existing);
            struct stat info;
            // lstat does not follow links, so a symbolic link or a plain file standing where a key
            // folder should be stops the walk.
            if (lstat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
        folder = current;
        return true;
    }

    // With parents, each prefix ending before a "/" is made first and its result ignored. Only the
    // final mkdir decides, and an entry that already exists counts as success.
    static bool makeFolder(const std::string& path, bool withParents) {
        if (withParents) {
            for (size_t at = 1; at < path.size(); ++at) {
                if (path[at] == '/')
                    mkdir(path.substr(0, at).c_str(), 0755);
            }
        }
        return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
    }

    bool readValue(const std::string& key, const std::string& name, const char* suffix,
                   std::string& raw) {
        std::string folder;
        if (!resolveKey(key, false, folder))
            return false;
        const std::string existing = findEntry(folder, encodeName(name) + suffix);
        // A missing value file and a failed read both give false.
        return !existing.empty() && readWholeFile(joinPath(folder, existing), raw);
    }

    bool writeValue(const std::string& key, const std::string& name, const char* suffix,
                    const std::string& raw) {
        std::string folder;
        // Writing needs the key to exist already; this step never creates it.
        if (!resolveKey(key, false, folder))
            return false;
        const std::string encoded = encodeName(name);
        // Callers pass one of the two suffix constants, so comparing their addresses selects the
        // other suffix.
        const char* other = suffix == kStringSuffix ? kMultiStringSuffix : kStringSuffix;
        const std::string stale = findEntry(folder, encoded + other);
        // Removing the file of the other type keeps one type per name, so a string written over a
        // multi-string replaces it.
        if (!stale.empty())
            deleteFileIfExists(joinPath(folder, stale));
        // An existing file is reused under its own letter case; otherwise the encoded name plus
        // suffix is used.
        std::string existing = findEntry(folder, encoded + suffix);
        if (existing.empty())
            existing = encoded + suffix;
        return replaceFileAtomically(joinPath(folder, existing), raw);
    }

    const std::string root_;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<RegistryStore> openFileRegistryStore(const std::string& root) {
    return std::make_unique<FileRegistryStore>(root);
}

RegistryStore& registryStore() {
    static NoDestructor<std::unique_ptr<RegistryStore>> store(
        openFileRegistryStore(joinPath(machineStateFolder(), "registry")));
    return *store.get();
}

}  // namespace platform
