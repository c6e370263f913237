// Makes sure the installer's own executable is an enabled exception of the
// firewall's authorised-applications list (kept in the registry store).
#pragma once

#include <string>

namespace platform {
class RegistryStore;
}

// Adds `imagePath` as an enabled authorised application unless it is one
// already. Returns 0 when the list could be reached, -1 otherwise; progress
// and failures are printed as debug lines on standard output. Start-up
// ignores the result.
int AddFirewallException(const std::string& imagePath);
int AddFirewallException(const std::string& imagePath, platform::RegistryStore& store);
