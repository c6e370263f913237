// Facts about this machine that the web-log client sends, read afresh on
// every call (nothing is cached) through the platform's facilities, and the
// machine's stored identity.
#pragma once

#include <string>

#include "platform/NetworkAdapters.h"
#include "platform/Registry.h"

namespace weblog {

// The registry key holding the stored identity ("guid", "user_id").
extern const char kIdentityKey[];

namespace SystemInfo {

// The host name, or empty.
std::string ComputerName();

// The machine's IPv4 address on its network, dotted (platform::machineIPv4Address), or empty.
std::string LocalAddress();

// The system's name (PRETTY_NAME of os-release, else uname's system and
// release) followed by " x64" on a 64-bit machine architecture, else " x32".
std::string SystemName();

// Reads "guid" then "user_id" (each at most 259 characters). Returns 0 with
// both; -1 when the key or a value is missing or too long (a guid read before
// the failure is still handed back). Prints "/n CPU INFO:" and "%s/n" per value.
int ReadIdentity(platform::RegistryStore& store, std::string& guid, std::string& userId);

// Creates or opens the key and writes both values, printing " self run
// success/n" after each write that worked. -1 when the key cannot be had,
// else 0 whatever the writes gave.
int WriteIdentity(platform::RegistryStore& store, const std::string& guid,
                  const std::string& userId);

}  // namespace SystemInfo

// The name of the running system (os-release's PRETTY_NAME, else uname), the
// counterpart here of the Windows version table's name (WindowsVersion.h);
// prints the kernel's "major,minor" as debug output.
std::string RunningSystemName();

// The processor part (platform::processorSignature: CPUID leaf 1 as
// "%08X%08X", EDX then EAX) followed by the root file system's id as "%X"
// when it can be read.
std::string MachineId();

// Twelve upper-case hex digits of the first adapter of `adapters` (in
// index order) that is backed by hardware (PCI or wireless), has its link up
// and has a 6-byte hardware address; empty when none qualifies. Prints "\n"
// for each adapter passed over.
std::string AdapterAddress(platform::NetworkAdapters& adapters = platform::networkAdapters());

// A new random guid, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X".
std::string NewGuidText();

}  // namespace weblog
