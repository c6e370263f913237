/*
 * Percent-encodes text byte by byte, differing between the two entry points only in how a space is
 * written.
 */
#include "weblog/FormEncode.h"

namespace weblog {
namespace {

// Only ASCII is tested, so every byte of a multi-byte character is escaped.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

std::string encode(const std::string& text, bool spaceAsPlus) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // The reserve covers the case where nothing needs escaping, and escaped bytes grow the string
    // further.
    encoded.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            encoded += ch;
        } else if (c == ' ' && spaceAsPlus) {
            encoded += '+';
        } else {
            encoded += '%';
            // The high nibble comes first. Example: "&" (0x26) gives "%26".
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

}  // namespace

std::string FormEncode(const std::string& text) {
    return encode(text, true);
}

std::string PercentEncode(const std::string& text) {
    return encode(text, false);
}

}  // namespace weblog
