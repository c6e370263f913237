// The machine's name on the network and the address it resolves to.
#pragma once

#include <string>

namespace platform {

// The host name, whole (not cut at the first dot); empty when unknown.
std::string hostName();

// The first IPv4 address `host` resolves to, dotted ("192.168.1.20"); empty
// when `host` is empty or does not resolve to one.
std::string firstIPv4Address(const std::string& host);

}  // namespace platform
