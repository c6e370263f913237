// Path text: the platform separator and the few operations the installer
// performs on paths. Pure text, no file system access except longPathForm.
#pragma once

#include <string>

namespace platform {

constexpr char kPathSeparator = '/';

// Joins two path pieces with exactly one separator between them. An empty
// piece contributes nothing.
std::string joinPath(const std::string& folder, const std::string& name);

// The last component of a path ("a/b/c.exe" -> "c.exe"); trailing separators
// are ignored. The whole text when there is no separator.
std::string baseName(const std::string& path);

// The long (canonical, absolute) form of an existing path; the path itself
// when it does not exist or cannot be resolved.
std::string longPathForm(const std::string& path);

}  // namespace platform
