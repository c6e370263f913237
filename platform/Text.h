// Text helpers shared by every layer. All text is UTF-8 std::string.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Reads a decimal integer the way the C runtime's atol does on the target the
// installer was designed for: leading white space, an optional sign, then
// digits up to the first non-digit. No digits gives 0. A value past the range
// is clamped to the type's limit.
int32_t atolRule(const std::string& text);

// The 64-bit twin of atolRule (_atoi64).
int64_t atoi64Rule(const std::string& text);

// ASCII-only case folding; names in the registry store and file systems of the
// design compare this way.
std::string toLowerAscii(std::string text);
bool equalsIgnoreCase(const std::string& a, const std::string& b);

// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace platform
