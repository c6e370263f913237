// Machine facts: the adapter address from a network-class tree (read by the
// platform's backend), the stored identity, and the shape of the other facts
// on this machine.
#include "weblog/SystemInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "platform/linux/SysfsNetworkAdapters.h"
#include "tests/TempFolder.h"

namespace {

// One interface of a fake /sys/class/net.
struct FakeInterface {
    std::string name;
    // Written to `ifindex`. Adapter selection follows this order, not the order the interfaces are
    // listed in.
    int index;
    std::string subsystem;  // "pci", "virtual", ... ("" for no device)
    // When set, a `wireless` subfolder marks the interface.
    bool wireless;
    // The interface counts as up only when this is "up".
    std::string operstate;
    // Colon-separated hex. The expected result is the same digits in uppercase with no colons.
    std::string address;
};

// Builds one interface folder under `root`. Each value goes into its own file with a trailing
// newline.
void addInterface(const std::string& root, const FakeInterface& f) {
    const std::string base = root + "/" + f.name;
    ::mkdir(base.c_str(), 0755);
    std::ofstream(base + "/ifindex") << f.index << "\n";
    std::ofstream(base + "/operstate") << f.operstate << "\n";
    std::ofstream(base + "/address") << f.address << "\n";
    // Byte count from the text length: "52:54:00:ab:cd:ef" has 17 characters, and (17+1)/3 = 6;
    // "80:00:00" gives 3.
    std::ofstream(base + "/addr_len") << (f.address.size() + 1) / 3 << "\n";
    if (!f.subsystem.empty()) {
        ::mkdir((base + "/device").c_str(), 0755);
        ::mkdir((root + "/../bus").c_str(), 0755);
        ::mkdir((root + "/../bus/" + f.subsystem).c_str(), 0755);
        // From base/device, three levels up is the parent of `root`. The link therefore resolves
        // to root/../bus/<subsystem>, the folder made just above.
        EXPECT_EQ(::symlink(("../../../bus/" + f.subsystem).c_str(),
                            (base + "/device/subsystem").c_str()),
                  0);
    }
    if (f.wireless)
        ::mkdir((base + "/wireless").c_str(), 0755);
}

TEST(AdapterAddressTest, TheFirstPciOrWirelessInterfaceThatIsUpGivesTheAddress) {
    struct Case {
        std::vector<FakeInterface> interfaces;
        std::string expected;
    };
    const FakeInterface loopback{"lo", 1, "", false, "unknown", "00:00:00:00:00:00"};
    const FakeInterface bridge{"br0", 2, "", false, "up", "02:42:ac:11:00:01"};
    const FakeInterface virtualNic{"veth0", 3, "virtual", false, "up", "0a:58:0a:f4:00:01"};
    const FakeInterface pciDown{"eth1", 4, "pci", false, "down", "52:54:00:12:34:56"};
    const FakeInterface pciUp{"eth0", 7, "pci", false, "up", "52:54:00:ab:cd:ef"};
    const FakeInterface wifi{"wlan0", 5, "usb", true, "up", "f4:8c:50:01:02:03"};
    const FakeInterface shortAddress{"ib0", 6, "pci", false, "up", "80:00:00"};
    // Cases, in order: nothing is PCI or wireless and up, so the result is empty. The PCI adapter
    // that is down is skipped. wlan0 (index 5) beats eth0 (index 7). The 3-byte PCI address is
    // passed over in favour of eth0.
    const Case cases[] = {
        {{loopback, bridge, virtualNic}, ""},
        {{loopback, pciDown, pciUp}, "525400ABCDEF"},
        {{loopback, pciUp, wifi}, "F48C50010203"},  // index order, not name order
        {{shortAddress, pciUp}, "525400ABCDEF"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so interfaces from one case never leak into the next.
        testing_support::TempFolder sys;
        ::mkdir((sys / "class").c_str(), 0755);
        ::mkdir((sys / "class/net").c_str(), 0755);
        for (const FakeInterface& f : c.interfaces)
            addInterface(sys / "class/net", f);
        platform::SysfsNetworkAdapters adapters(sys / "class/net");
        EXPECT_EQ(weblog::AdapterAddress(adapters), c.expected) << c.interfaces.size();
    }
    // A folder that does not exist yields no address.
    platform::SysfsNetworkAdapters none("/nonexistent");
    EXPECT_EQ(weblog::AdapterAddress(none), "");
}

TEST(IdentityTest, WrittenValuesAreReadBackUpTo259Characters) {
    testing_support::TempFolder root;
    auto store = platform::openFileRegistryStore(root.path());
    std::string guid = "g", userId = "u";
    // Both outputs are preset to non-empty values, so the test can see what a failed read leaves
    // in them.
    EXPECT_EQ(weblog::SystemInfo::ReadIdentity(*store, guid, userId), -1) << "no key";

    ASSERT_EQ(weblog::SystemInfo::WriteIdentity(*store, "GUID-1", std::string(259, '7')), 0);
    ASSERT_EQ(weblog::SystemInfo::ReadIdentity(*store, guid, userId), 0);
    EXPECT_EQ(guid, "GUID-1");
    EXPECT_EQ(userId, std::string(259, '7'));

    // A 260-character user id is still written, but reading it back fails with -1.
    ASSERT_EQ(weblog::SystemInfo::WriteIdentity(*store, "GUID-2", std::string(260, '7')), 0);
    guid.clear();
    EXPECT_EQ(weblog::SystemInfo::ReadIdentity(*store, guid, userId), -1);
    EXPECT_EQ(guid, "GUID-2") << "the guid read before the failure is handed back";
    EXPECT_TRUE(store->keyExists("software\\guidguid13")) << "names compare case-insensitively";
}

TEST(SystemFactsTest, FactsHaveTheirShapes) {
    // The kernel's own record of the name, read apart from the C library.
    std::string host;
    std::getline(std::ifstream("/proc/sys/kernel/hostname"), host);
    ASSERT_FALSE(host.empty());
    // Must equal the kernel's name exactly.
    EXPECT_EQ(weblog::SystemInfo::ComputerName(), host) << "whole, not cut or qualified";

    // Either empty or a dotted IPv4 quad.
    const std::string address = weblog::SystemInfo::LocalAddress();
    EXPECT_TRUE(address.empty() || std::regex_match(address, std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << address;

    const std::string system = weblog::SystemInfo::SystemName();
    EXPECT_TRUE(std::regex_match(system, std::regex(".+ x(64|32)"))) << system;
    // On a 64-bit build the name must end in " x64". On other builds the value is compared with
    // itself, so only the regex above constrains it.
    EXPECT_EQ(system.substr(system.size() - 4),
              sizeof(void*) == 8 ? " x64" : system.substr(system.size() - 4));

    const std::string id = weblog::MachineId();
    // At least 16 uppercase hex digits, and the same value on every call.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{16}[0-9A-F]*"))) << id;
    EXPECT_EQ(id, weblog::MachineId()) << "stable";

    const std::regex guidForm("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const std::string a = weblog::NewGuidText(), b = weblog::NewGuidText();
    EXPECT_TRUE(std::regex_match(a, guidForm)) << a;
    // Two GUIDs made one after the other must differ.
    EXPECT_NE(a, b);
}

}  // namespace
