// Whether the machine can reach the Internet, as far as a download needs to know.
#pragma once

#include <string>

#include "platform/NetworkInterfaces.h"

// True when some network interface other than loopback is up with an address,
// or when `url`'s host is a loopback address (a loopback server needs no
// network). Also true when `interfaces` cannot be read: a download is never
// refused for want of a fact. The one-argument form asks the system.
bool internetConnected(const std::string& url, platform::NetworkInterfaces& interfaces);
bool internetConnected(const std::string& url);

// True when `url`'s host is "localhost" (any case), "[::1]" or an IPv4 address
// 127.x.x.x.
bool urlHostIsLoopback(const std::string& url);
