/*
 * Finds the machine's name and an IPv4 address for it, preferring the resolver's answer and
 * falling back to an interface address.
 */
#include "platform/HostName.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "platform/NetworkInterfaces.h"

namespace platform {
namespace {

struct AddrInfoRelease {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

std::string hostName() {
    char name[256] = {};
    // One byte is held back so the zeroed buffer stays NUL-terminated even when the name is cut.
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

std::string firstIPv4Address(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // An empty host or a failed lookup gives "". Only the first IPv4 result is converted to text.
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::string();
    // Owning the list frees it on every return path.
    std::unique_ptr<addrinfo, AddrInfoRelease> list(found);
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(list->ai_addr, list->ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return std::string();
    return text;
}

std::string networkIPv4Address() {
    std::vector<NetworkInterfaceState> interfaces;
    if (!networkInterfaces().list(interfaces))
        return std::string();
    for (const NetworkInterfaceState& state : interfaces) {
        // Takes the first interface that is up, is not loopback and has an IPv4 address beyond the
        // link.
        if (state.up && !state.loopback && !state.ipv4Address.empty())
            return state.ipv4Address;
    }
    return std::string();
}

std::string machineIPv4Address() {
    const std::string resolved = firstIPv4Address(hostName());
    // A resolved 127.x address is loopback and useless to other machines, so the interface address
    // is tried next. When there is none, the loopback result is still returned rather than
    // nothing.
    if (!resolved.empty() && resolved.rfind("127.", 0) != 0)
        return resolved;
    const std::string network = networkIPv4Address();
    return network.empty() ? resolved : network;
}

}  // namespace platform
