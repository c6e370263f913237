/*
 * Classifies a socket address as link-local or not, for judging whether an interface is online.
 */
#include "platform/linux/AddressScope.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace platform {

bool isBeyondLinkAddress(const sockaddr* address) {
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) & 0xFFFF0000u) != 0xA9FE0000u;  // 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr);
    }
    return false;
}

}  // namespace platform
