// Interface states from getifaddrs, which lists one entry per address (and
// one without an address per interface): entries are merged by name. An
// interface counts as up only with its link (IFF_RUNNING: a pulled cable or
// a lost wireless network clears it while IFF_UP stays), and only addresses
// beyond the link count.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "platform/NetworkInterfaces.h"
#include "platform/NoDestructor.h"
#include "platform/linux/AddressScope.h"

namespace platform {
namespace {

std::string dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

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
            const unsigned linked = IFF_UP | IFF_RUNNING;
            state.up = state.up || (a->ifa_flags & linked) == linked;
            state.loopback = state.loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
            if (!isBeyondLinkAddress(a->ifa_addr))
                continue;
            state.hasIpAddress = true;
            if (state.ipv4Address.empty() && a->ifa_addr->sa_family == AF_INET)
                state.ipv4Address = dotted(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr);
        }
        return true;
    }
};

}  // namespace

NetworkInterfaces& networkInterfaces() {
    static NoDestructor<IfaddrsNetworkInterfaces> interfaces;
    return interfaces.get();
}

}  // namespace platform
