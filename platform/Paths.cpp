/*
 * Path text helpers built on the '/' separator. Only longPathForm touches the file system, through
 * realpath.
 */
#include "platform/Paths.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    std::string joined = folder;
    // Trailing separators are trimmed, but one character is always kept, so a folder "/" joins as
    // "/name". For example, ("a//", "/b") gives "a/b".
    while (joined.size() > 1 && joined.back() == kPathSeparator)
        joined.pop_back();
    if (joined.back() != kPathSeparator)
        joined += kPathSeparator;
    size_t start = 0;
    while (start < name.size() && name[start] == kPathSeparator)
        ++start;
    return joined + name.substr(start);
}

std::string baseName(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == kPathSeparator)
        --end;
    // end - 1 is the last character kept. end == 1 covers "/" or "///", which return "/".
    const size_t slash = path.rfind(kPathSeparator, end - 1);
    if (slash == std::string::npos || end == 1)
        return path.substr(0, end);
    return path.substr(slash + 1, end - slash - 1);
}

std::string longPathForm(const std::string& path) {
    // realpath allocates its result with malloc, so the unique_ptr releases it with free.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : path;
}

}  // namespace platform
