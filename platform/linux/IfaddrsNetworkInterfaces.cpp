// Interface states from getifaddrs, which lists one entry per address (and
// one without an address per interface): entries are merged by name.
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "platform/NetworkInterfaces.h"

namespace platform {
namespace {

struct IfaddrsRelease {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

NetworkInterfaceState& entryFor(std::vector<NetworkInterfaceState>& interfaces,
                                const std::string& name) {
    auto found = std::find_if(interfaces.begin(), interfaces.end(),
                              [&](const NetworkInterfaceState& s) { return s.name == name; });
    if (found != interfaces.end())
        return *found;
    interfaces.push_back({});
    interfaces.back().name = name;
    return interfaces.back();
}

class IfaddrsNetworkInterfaces : public NetworkInterfaces {
  public:
    bool list(std::vector<NetworkInterfaceState>& interfaces) override {
        interfaces.clear();
        ifaddrs* first = nullptr;
        if (getifaddrs(&first) != 0)
            return false;
        std::unique_ptr<ifaddrs, IfaddrsRelease> owner(first);
        for (const ifaddrs* a = first; a; a = a->ifa_next) {
            if (!a->ifa_name)
                continue;
            NetworkInterfaceState& state = entryFor(interfaces, a->ifa_name);
            state.up = state.up || (a->ifa_flags & IFF_UP) != 0;
            state.loopback = state.loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
            const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
            state.hasIpAddress = state.hasIpAddress || family == AF_INET || family == AF_INET6;
        }
        return true;
    }
};

}  // namespace

NetworkInterfaces& networkInterfaces() {
    static IfaddrsNetworkInterfaces interfaces;
    return interfaces;
}

}  // namespace platform
