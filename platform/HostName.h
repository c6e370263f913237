// The machine's name on the network and the address it resolves to.
#pragma once

#include <string>

namespace platform {

// The host name, whole (not cut at the first dot); empty when unknown.
std::string hostName();

// The first IPv4 address `host` resolves to, dotted ("192.168.1.20"); empty
// when `host` is empty or does not resolve to one.
std::string firstIPv4Address(const std::string& host);

// The first IPv4 address, dotted, of an interface other than loopback that is
// up with its link and has an address beyond the link; empty when none has.
std::string networkIPv4Address();

// The machine's own IPv4 address as others on its network see it: what the
// host name resolves to, unless that is a loopback address (many systems map
// their own name to 127.0.1.1), in which case the first network interface's
// address; the loopback address when there is no other.
std::string machineIPv4Address();

}  // namespace platform
