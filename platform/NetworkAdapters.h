// The machine's network adapters as hardware: their order, whether a device
// (rather than software) backs them, whether their link is up, and their
// hardware address. The machine identity reads them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
    std::string name;
    int index = 0;               // the system's interface index
    bool hardwareBacked = false;  // a PCI device, or a wireless adapter
    bool linkUp = false;          // operationally up
    // As the system writes it ("52:54:00:ab:cd:ef"); empty when there is none.
    std::string hardwareAddress;
    int hardwareAddressLength = 0;  // in bytes, as the system states it
};

class NetworkAdapters {
  public:
    virtual ~NetworkAdapters() = default;
    // Every adapter, in index order (name order among equal indexes). An
    // adapter whose facts cannot be read has them empty or false. False (and
    // no adapters) when the list itself cannot be read.
    virtual bool list(std::vector<NetworkAdapter>& adapters) = 0;
};

// The process's source (/sys/class/net). Lives for the whole process.
NetworkAdapters& networkAdapters();

}  // namespace platform
