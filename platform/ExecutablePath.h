// The full path of the running program's own executable file.
#pragma once

#include <string>

namespace platform {

// The executable's absolute path, or "" when the system cannot tell.
std::string ownExecutablePath();

// `path` cut to at most `maxCharacters` characters (UTF-8 code points, never
// inside one), as a fixed-size path buffer would hold it.
std::string truncatePath(const std::string& path, size_t maxCharacters);

}  // namespace platform
