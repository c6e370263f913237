// Which operating system runs, and on what machine architecture.
#pragma once

#include <string>

namespace platform {

struct SystemRelease {
    // The distribution's display name ("Debian GNU/Linux 12 (bookworm)");
    // empty when the system does not give one.
    std::string prettyName;
    // The kernel's name and release ("Linux", "6.1.0-18-amd64"); empty when unknown.
    std::string kernelName;
    std::string kernelRelease;
    // The machine architecture ("x86_64", "aarch64", "i686"); empty when unknown.
    std::string machine;
};

// Read afresh on every call.
SystemRelease runningSystem();

}  // namespace platform
