// Each adapter folder holds "ifindex", "operstate", "address" and "addr_len";
// "device/subsystem" links to the bus of a hardware adapter, and a wireless
// one has "wireless" or "phy80211".
#include "platform/linux/SysfsNetworkAdapters.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "platform/Files.h"
#include "platform/NoDestructor.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Returns the file's first line without its newline, or "" when the file is missing or unreadable.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// An adapter counts as hardware when its device's subsystem link ends in "pci", or when it has
// either wireless folder. Virtual adapters such as loopback have no device link.
bool pciOrWireless(const std::string& base) {
    char target[4096];
    const ssize_t length =
        ::readlink((base + "/device/subsystem").c_str(), target, sizeof target - 1);
    if (length > 0 && baseName(std::string(target, static_cast<size_t>(length))) == "pci")
        return true;
    return pathExists(base + "/wireless") || pathExists(base + "/phy80211");
}

// Each attribute is read on its own, so a missing file leaves only that field empty or converted
// from "".
NetworkAdapter readAdapter(const std::string& classFolder, const std::string& name) {
    const std::string base = joinPath(classFolder, name);
    NetworkAdapter adapter;
    adapter.name = name;
    adapter.index = atolRule(firstLine(base + "/ifindex"));
    adapter.hardwareBacked = pciOrWireless(base);
    // Only the exact text "up" counts as a link that is up, so "unknown" and "dormant" count as
    // down.
    adapter.linkUp = firstLine(base + "/operstate") == "up";
    adapter.hardwareAddress = firstLine(base + "/address");
    adapter.hardwareAddressLength = atolRule(firstLine(base + "/addr_len"));
    return adapter;
}

}  // namespace

SysfsNetworkAdapters::SysfsNetworkAdapters(std::string classFolder)
    : classFolder_(std::move(classFolder)) {}

bool SysfsNetworkAdapters::list(std::vector<NetworkAdapter>& adapters) {
    adapters.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(classFolder_.c_str()), ::closedir);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Every entry except "." and ".." becomes an adapter, including entries whose files cannot
        // be read.
        if (name != "." && name != "..")
            adapters.push_back(readAdapter(classFolder_, name));
    }
    // Sorts by interface index, and by name when indexes are equal. For example, "eth0" with index
    // 2 and "lo" with index 1 come out as lo, eth0.
    std::sort(adapters.begin(), adapters.end(),
              [](const NetworkAdapter& a, const NetworkAdapter& b) {
                  return a.index != b.index ? a.index < b.index : a.name < b.name;
              });
    return true;
}

// The shared instance reads the default class folder, /sys/class/net.
NetworkAdapters& networkAdapters() {
    static NoDestructor<SysfsNetworkAdapters> adapters;
    return adapters.get();
}

}  // namespace platform
