// What the demo installer installs and records: the product program and its
// icon in the installation folder, the uninstall record in the registry store,
// and a desktop entry for the installing user.
#pragma once

#include <string>

#include "tools/demo-product/InstallLog.h"
#include "tools/demo-product/SetupCommandLine.h"

namespace platform {
class RegistryStore;
}

struct ProductPayload {
    std::string name;         // "Copperleaf Phone Salvage"
    std::string version;      // "8.3.0.0"
    std::string programName;  // file name of the program in the installation folder
    std::string publisher;
    std::string program;      // the program's bytes
    std::string icon;         // a PNG; may be empty
};

// The product's uninstall key (under HKEY_LOCAL_MACHINE), named the way each
// installer kind names it: Inno Setup "{<name>}_is1", NSIS "<name>".
std::string uninstallKey(SetupForm form, const std::string& name);

// The desktop entry's file name without ".desktop": the name in lower case,
// blanks as "-" ("copperleaf-phone-salvage").
std::string desktopEntryId(const std::string& name);

// Installs the payload as `request` asks. Every step goes to `log`. Returns 0,
// or 2 after logging why a step failed (the program file and the uninstall
// record are required; the desktop entry is not).
int installProduct(const SetupRequest& request, const ProductPayload& payload,
                   platform::RegistryStore& registry, InstallLog& log);
