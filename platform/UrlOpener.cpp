/*
 * Checks whether a string is an http or https address that an opener can pass on as a single
 * argument.
 */
#include "platform/UrlOpener.h"

#include "platform/Text.h"

namespace platform {

bool isWebAddress(const std::string& url) {
    const std::string scheme = toLowerAscii(url.substr(0, 8));
    size_t rest = 0;
    if (scheme.compare(0, 7, "http://") == 0)
        rest = 7;
    else if (scheme.compare(0, 8, "https://") == 0)
        rest = 8;
    if (rest == 0 || url.size() == rest)
        return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace platform
