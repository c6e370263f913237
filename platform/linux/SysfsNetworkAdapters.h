// The Linux backend of NetworkAdapters: one folder per adapter under a
// network-class folder (/sys/class/net, or a copy of its shape for tests).
#pragma once

#include <string>

#include "platform/NetworkAdapters.h"

namespace platform {

class SysfsNetworkAdapters : public NetworkAdapters {
  public:
    explicit SysfsNetworkAdapters(std::string classFolder = "/sys/class/net");
    bool list(std::vector<NetworkAdapter>& adapters) override;

  private:
    std::string classFolder_;
};

}  // namespace platform
