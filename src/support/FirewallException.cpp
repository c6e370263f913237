// The firewall's authorised applications are values of one registry-store
// key: the value's name is the program's full path, its text
// "<scope>:<ip version>:<Enabled|Disabled>:<name>", for example
// "*:any:Enabled:Brackwell_steup1.0.0.1" ("*" = all addresses). The name comes
// last, so it may itself hold ":".
//
// Result codes keep the firewall's conventions: 0 for success, a negative
// HRESULT-style code for a failure; every step prints its failure line with
// that code on standard output (the debug console).
#include "src/support/FirewallException.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

const char kListKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
    "StandardProfile\\AuthorizedApplications\\List";
const char kApplicationName[] = "Brackwell_steup1.0.0.1";
const char kScopeAll[] = "*";
const char kIpVersionAny[] = "any";
const char kEnabled[] = "Enabled";

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005);          // E_FAIL
constexpr Result kAccessDenied = static_cast<Result>(0x80070005);  // E_ACCESSDENIED

void printResult(const char* format, Result result) {
    std::printf(format, static_cast<unsigned long>(static_cast<uint32_t>(result)));
    std::fflush(stdout);
}

void printApplication(const char* format, const std::string& imagePath) {
    std::printf(format, imagePath.c_str());
    std::fflush(stdout);
}

// The code of a store write that just failed: access denied when the system
// said so, a general failure otherwise.
Result lastWriteFailure() {
    return (errno == EACCES || errno == EPERM || errno == EROFS) ? kAccessDenied : kFail;
}

// Whether a stored entry's text says "enabled" (a malformed text does not).
bool entryEnabled(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t colon = text.find(':', start);
        if (colon == std::string::npos)
            return false;
        fields.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    return platform::equalsIgnoreCase(fields[2], kEnabled);
}

// The firewall's current profile: the authorised-applications list it keeps.
struct Profile {
    platform::RegistryStore& store;
};

Result windowsFirewallInitialize(platform::RegistryStore& store) {
    if (!store.createKey(kListKey)) {
        const Result result = kFail;
        printResult("get_CurrentProfile failed: 0x%08lx\n", result);
        return result;
    }
    return kOk;
}

Result windowsFirewallAppIsEnabled(Profile& profile, const std::string& imagePath, bool& enabled) {
    enabled = false;
    if (!profile.store.keyExists(kListKey)) {
        printResult("get_AuthorizedApplications failed: 0x%08lx\n", kFail);
        return kFail;
    }
    std::string entry;
    if (!profile.store.readString(kListKey, imagePath, entry)) {
        // Not in the list: not authorised.
        printApplication("Authorized application %s is disabled in the firewall.\n", imagePath);
        return kOk;
    }
    enabled = entryEnabled(entry);
    printApplication(enabled ? "Authorized application %s is enabled in the firewall.\n"
                             : "Authorized application %s is disabled in the firewall.\n",
                     imagePath);
    return kOk;
}

Result windowsFirewallAuthorize(Profile& profile, const std::string& imagePath,
                                const std::string& name) {
    bool enabled = false;
    Result result = windowsFirewallAppIsEnabled(profile, imagePath, enabled);
    if (result < 0) {
        printResult("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", result);
        return result;
    }
    if (enabled)
        return result;
    const std::string entry =
        std::string(kScopeAll) + ":" + kIpVersionAny + ":" + kEnabled + ":" + name;
    if (!profile.store.writeString(kListKey, imagePath, entry)) {
        result = lastWriteFailure();
        printResult("Add failed: 0x%08lx\n", result);
        return result;
    }
    printApplication("Authorized application %s is now enabled in the firewall.\n", imagePath);
    return kOk;
}

}  // namespace

int AddFirewallException(const std::string& imagePath) {
    return AddFirewallException(imagePath, platform::registryStore());
}

int AddFirewallException(const std::string& imagePath, platform::RegistryStore& store) {
    const Result result = windowsFirewallInitialize(store);
    if (result < 0) {
        printResult("WindowsFirewallInitialize failed: 0x%08lx\n", result);
        return -1;
    }
    Profile profile{store};
    windowsFirewallAuthorize(profile, imagePath, kApplicationName);
    return 0;
}
