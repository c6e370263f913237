// Which interface addresses count for the online test.
#include "platform/linux/AddressScope.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>

namespace {

bool beyondLink(const std::string& text) {
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        return platform::isBeyondLinkAddress(reinterpret_cast<const sockaddr*>(&v4));
    }
    EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr), 1) << text;
    v6.sin6_family = AF_INET6;
    return platform::isBeyondLinkAddress(reinterpret_cast<const sockaddr*>(&v6));
}

}  // namespace

TEST(AddressScopeTest, LinkLocalAddressesDoNotCount) {
    const struct {
        const char* address;
        bool counts;
    } cases[] = {
        {"192.168.1.20", true},   {"10.0.0.1", true},        {"203.0.113.7", true},
        {"169.254.0.1", false},   {"169.254.255.254", false}, {"169.253.1.1", true},
        {"169.255.1.1", true},    {"2001:db8::1", true},      {"fd00::5", true},
        {"fe80::1", false},       {"febf::1", false},         {"fec0::1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beyondLink(c.address), c.counts) << c.address;
    EXPECT_FALSE(platform::isBeyondLinkAddress(nullptr));
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_FALSE(platform::isBeyondLinkAddress(&other));
}
