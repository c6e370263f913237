// The machine's network interfaces as far as their addresses go: which are up
// with a link, which are loopback, which carry an IP address that reaches
// beyond the link. The online test reads them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct NetworkInterfaceState {
    std::string name;
    bool up = false;            // switched on, with its link (cable, wireless network)
    bool loopback = false;      // the machine's own loopback interface
    bool hasIpAddress = false;  // carries an IPv4 or IPv6 address that is not link-local
    std::string ipv4Address;    // its first such IPv4 address, dotted; "" when none
};

class NetworkInterfaces {
  public:
    virtual ~NetworkInterfaces() = default;
    // Fills `interfaces` with one entry per interface. False (and `interfaces`
    // empty) when the system cannot be asked.
    virtual bool list(std::vector<NetworkInterfaceState>& interfaces) = 0;
};

// The process's source (getifaddrs). Lives for the whole process.
NetworkInterfaces& networkInterfaces();

}  // namespace platform
