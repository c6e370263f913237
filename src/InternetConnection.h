// Whether the machine can reach the Internet, as far as a download needs to know.
#pragma once

#include <string>

// True when some network interface other than loopback is up with an address,
// or when `url`'s host is a loopback address (a loopback server needs no network).
bool internetConnected(const std::string& url);
