// The name of a Windows version, by the table of the client's original
// platform. On Linux the system's own name takes its place (SystemInfo), but
// the table is kept whole and works on injected version facts.
#pragma once

#include <string>

namespace weblog {

struct WindowsVersionFacts {
    bool known = true;  // false: the version could not be read
    int major = 0;
    int minor = 0;
    bool platformNt = true;         // false: the Windows 9x platform
    bool workstation = true;        // product type workstation; server otherwise
    bool amd64Processor = false;    // GetSystemInfo's processor architecture is AMD64
    bool serverR2 = false;          // SM_SERVERR2 is not 0
    bool realVersionKnown = false;  // RtlGetVersion succeeded
    int realMajor = 0;              // its major version
};

// The first matching row of the version table; "unknown OperatingSystem."
// when none matches or the version is not known.
std::string windowsVersionName(const WindowsVersionFacts& facts);

}  // namespace weblog
