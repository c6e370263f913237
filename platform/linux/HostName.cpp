#include "platform/HostName.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/linux/AddressScope.h"

namespace platform {
namespace {

struct AddrInfoRelease {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

struct IfaddrsRelease {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

std::string dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

}  // namespace

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

std::string firstIPv4Address(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::string();
    std::unique_ptr<addrinfo, AddrInfoRelease> list(found);
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(list->ai_addr, list->ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return std::string();
    return text;
}

std::string networkIPv4Address() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return std::string();
    std::unique_ptr<ifaddrs, IfaddrsRelease> owner(first);
    const unsigned linked = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* a = first; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET ||
            (a->ifa_flags & linked) != linked || (a->ifa_flags & IFF_LOOPBACK) ||
            !isBeyondLinkAddress(a->ifa_addr))
            continue;
        return dotted(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr);
    }
    return std::string();
}

std::string machineIPv4Address() {
    const std::string resolved = firstIPv4Address(hostName());
    if (!resolved.empty() && resolved.rfind("127.", 0) != 0)
        return resolved;
    const std::string network = networkIPv4Address();
    return network.empty() ? resolved : network;
}

}  // namespace platform
