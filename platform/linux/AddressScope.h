// Whether an interface address reaches beyond its own link. Link-local
// addresses (IPv4 169.254.0.0/16, IPv6 fe80::/10) are given to any interface
// that is switched on, network or not, so they say nothing about being online.
#pragma once

#include <sys/socket.h>

namespace platform {

// True for an IPv4 or IPv6 address that is not link-local; false for every
// other family and for null.
bool isBeyondLinkAddress(const sockaddr* address);

}  // namespace platform
