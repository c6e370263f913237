/*
 * Finds this program's path through /proc and shortens paths to a number of UTF-8 characters.
 */
#include "platform/ExecutablePath.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ownExecutablePath() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no NUL, and a result that fills the buffer may be cut off, so that case gives
    // "" rather than a partial path.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string truncatePath(const std::string& path, size_t maxCharacters) {
    size_t characters = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80;
        // Only lead bytes count as characters, so a cut never splits a multi-byte sequence: "ab€"
        // with 2 gives "ab".
        if (!continuation && characters++ == maxCharacters)
            return path.substr(0, i);
    }
    return path;
}

}  // namespace platform
