#include "src/support/FirewallException.h"

#include "platform/Registry.h"

int AddFirewallException(const std::string& imagePath) {
    return AddFirewallException(imagePath, platform::registryStore());
}

int AddFirewallException(const std::string& imagePath, platform::RegistryStore& store) {
    (void)imagePath;
    (void)store;
    return 0;
}
