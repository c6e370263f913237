// The online test: interface facts from a scripted source, the loopback
// address rule, and the real source on this machine.
#include "src/InternetConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::NetworkInterfaceState;

class ScriptedInterfaces : public platform::NetworkInterfaces {
  public:
    // The list handed back is fixed at construction, so each case decides exactly which interfaces
    // internetConnected sees.
    ScriptedInterfaces(std::vector<NetworkInterfaceState> states, bool readable = true)
        : states_(std::move(states)), readable_(readable) {}
    bool list(std::vector<NetworkInterfaceState>& interfaces) override {
        // When `readable` is false the output is cleared and false is returned, so a caller gets
        // both an empty list and the failure flag.
        interfaces = readable_ ? states_ : std::vector<NetworkInterfaceState>();
        return readable_;
    }

  private:
    std::vector<NetworkInterfaceState> states_;
    bool readable_;
};

// Every case that lists interfaces includes kLoopback, so a result of true can only come from the
// other interface.
const NetworkInterfaceState kLoopback{"lo", true, true, true, "127.0.0.1"};
const NetworkInterfaceState kWiredUp{"eth0", true, false, true, "192.168.1.20"};
// kWiredDown and kWiredNoAddress each differ from kWiredUp in a single flag (and, for the latter,
// the empty address), so each failing case isolates one condition.
const NetworkInterfaceState kWiredDown{"eth0", false, false, true, "192.168.1.20"};
const NetworkInterfaceState kWiredNoAddress{"eth0", true, false, false, ""};

}  // namespace

TEST(InternetConnectionTest, AnInterfaceOtherThanLoopbackMustBeUpWithAnAddress) {
    const struct {
        const char* name;
        std::vector<NetworkInterfaceState> states;
        bool readable;
        bool online;
    } cases[] = {
        {"only loopback", {kLoopback}, true, false},
        {"nothing at all", {}, true, false},
        {"an interface up with an address", {kLoopback, kWiredUp}, true, true},
        {"an interface that is down", {kLoopback, kWiredDown}, true, false},
        {"an interface up without an address", {kLoopback, kWiredNoAddress}, true, false},
        {"the facts cannot be read", {}, false, true},
    };
    // The last case expects true: an unreadable interface list counts as online rather than
    // blocking the download.
    for (const auto& c : cases) {
        ScriptedInterfaces interfaces(c.states, c.readable);
        EXPECT_EQ(internetConnected("http://example.com/setup.exe", interfaces), c.online)
            << c.name;
    }
}

TEST(InternetConnectionTest, ALoopbackServerNeedsNoNetwork) {
    // With nothing but loopback, internetConnected can only answer true through the host rule, so
    // the two checks below must agree.
    ScriptedInterfaces onlyLoopback({kLoopback});
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080/f.bin", true},
        {"https://127.3.2.1/f.bin", true},
        {"http://localhost/f.bin", true},
        {"http://LocalHost:99/f.bin", true},
        {"http://[::1]:8080/f.bin", true},
        {"http://128.0.0.1/f.bin", false},
        {"http://10.127.0.1/f.bin", false},
        {"http://127.example.com/f.bin", false},
        {"http://localhost.example.com/f.bin", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlHostIsLoopback(c.url), c.loopback) << c.url;
        EXPECT_EQ(internetConnected(c.url, onlyLoopback), c.loopback) << c.url;
    }
}

// The system's own list: every machine has its loopback interface, up and
// with an address; a machine with nothing else is offline for a remote host.
TEST(InternetConnectionTest, TheSystemListsItsLoopbackInterface) {
    std::vector<NetworkInterfaceState> states;
    ASSERT_TRUE(platform::networkInterfaces().list(states));
    auto loopback = std::find_if(states.begin(), states.end(),
                                 [](const NetworkInterfaceState& s) { return s.loopback; });
    ASSERT_NE(loopback, states.end());
    EXPECT_TRUE(loopback->up);
    EXPECT_TRUE(loopback->hasIpAddress);
    // The expected answer is computed from the same list with the same rule, so the test holds
    // whether or not this machine has a network.
    const bool othersOnline = std::any_of(states.begin(), states.end(), [](const auto& s) {
        return s.up && !s.loopback && s.hasIpAddress;
    });
    EXPECT_EQ(internetConnected("http://example.com/"), othersOnline);
}
