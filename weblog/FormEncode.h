// Encodings of texts put into query strings and form bodies.
#pragma once

#include <string>

namespace weblog {

// Byte by byte: ASCII letters, digits and "-", "_", ".", "~" are copied, a
// space becomes "+", every other byte "%XX" (upper-case hex). "a b&c" gives
// "a+b%26c". Used for the content of a report.
std::string FormEncode(const std::string& text);

// RFC 3986 percent-encoding: unreserved characters (letters, digits, "-",
// ".", "_", "~") are copied, every other byte becomes "%XX". Every value put
// into a query string or a hit body goes through this, so a name holding a
// blank, "&" or "#" cannot break the request or add parameters to it.
std::string PercentEncode(const std::string& text);

}  // namespace weblog
