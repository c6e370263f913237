// The rule that tells a content-delivery network's address from a plain
// download server's: such an address gets a request budget per task in the
// download driver, and is preferred, then given up on, by the source trial.
#pragma once

#include <string>

// True when `url` contains "cdn" or "dl." anywhere (the maker's networks are
// named so; the rule is deliberately loose, as the maker's address lists are).
inline bool isContentDeliveryAddress(const std::string& url) {
    return url.find("cdn") != std::string::npos || url.find("dl.") != std::string::npos;
}
