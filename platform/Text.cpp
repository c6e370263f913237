/*
 * Parses integers with leading C whitespace and an optional sign, and clamps out-of-range values
 * to the type's limits instead of wrapping. Also provides ASCII-only case helpers and substring
 * replacement.
 */
#include "platform/Text.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Parsing stops at the first non-digit, so "12ab" gives 12 and text without digits gives 0.
template <typename Int>
Int parseClamped(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Accumulate as a negative number so that the minimum value fits.
    const Int min = std::numeric_limits<Int>::min();
    Int value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const Int digit = static_cast<Int>(text[i] - '0');
        // Tests whether value * 10 - digit would fall below min. After an overflow the remaining
        // digits are still consumed. For int32, "-2147483648" reaches min exactly, and
        // "2147483648" also reaches min, which the last line turns into max.
        if (value < (min + digit) / 10) {
            overflow = true;
            continue;
        }
        value = static_cast<Int>(value * 10 - digit);
    }
    if (overflow)
        return negative ? min : std::numeric_limits<Int>::max();
    if (negative)
        return value;
    return value == min ? std::numeric_limits<Int>::max() : static_cast<Int>(-value);
}

}  // namespace

int32_t atolRule(const std::string& text) {
    return parseClamped<int32_t>(text);
}

int64_t atoi64Rule(const std::string& text) {
    return parseClamped<int64_t>(text);
}

std::string toLowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return text;
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    // Comparing sizes first avoids making two lowered copies when the lengths differ.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    // The search resumes after the inserted text, so a `to` containing `from` is not replaced
    // again. For example, replacing "a" with "aa" in "aa" gives "aaaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace platform
