// The display name from os-release (the administrator's copy in /etc first,
// then the vendor's), the kernel and machine from uname.
#include "platform/SystemRelease.h"

#include <sys/utsname.h>

#include <fstream>

namespace platform {
namespace {

// PRETTY_NAME of one os-release file, unquoted; empty when it has none.
std::string prettyNameIn(const char* path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value = line.substr(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!value.empty())
            return value;
    }
    return std::string();
}

}  // namespace

SystemRelease runningSystem() {
    SystemRelease release;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        release.prettyName = prettyNameIn(path);
        if (!release.prettyName.empty())
            break;
    }
    utsname system{};
    if (::uname(&system) == 0) {
        release.kernelName = system.sysname;
        release.kernelRelease = system.release;
        release.machine = system.machine;
    }
    return release;
}

}  // namespace platform
