/*
 * Maps Windows version facts to a product name: windowsVersionName returns the unknown string for
 * an unread version, then dispatches on the major number to a helper that switches on the minor
 * number. The workstation, platform, processor and R2 flags then split client from server
 * releases. Every unmatched combination yields the same unknown string.
 */
#include "weblog/WindowsVersion.h"

namespace weblog {
namespace {

const char kUnknown[] = "unknown OperatingSystem.";

std::string version4(const WindowsVersionFacts& f) {
    switch (f.minor) {
        case 0:
            return f.platformNt ? "Microsoft Windows NT 4.0" : "Microsoft Windows 95";
        case 10:
            return "Microsoft Windows 98";
        case 90:
            return "Microsoft Windows Me";
        default:
            return kUnknown;
    }
}

std::string version5(const WindowsVersionFacts& f) {
    switch (f.minor) {
        case 0:
            return "Windows 2000";
        case 1:
            return "Windows XP";
        case 2:
            // Version 5.2 is the x64 edition of XP only for a workstation on AMD64; any other 5.2
            // system is Server 2003, or its R2 release when that flag is set.
            if (f.workstation && f.amd64Processor)
                return "Windows XP Professional x64 Edition";
            return f.serverR2 ? "Windows Server 2003 R2" : "Windows Server 2003";
        default:
            return kUnknown;
    }
}

std::string version6(const WindowsVersionFacts& f) {
    switch (f.minor) {
        case 0:
            return f.workstation ? "Windows Vista" : "Windows Server 2008";
        case 1:
            return f.workstation ? "Windows 7" : "Windows Server 2008 R2";
        case 2:
            if (!f.workstation)
                return "Windows Server 2012";
            // A 6.2 workstation is named Windows 10 only when the real version was read and its
            // major is at least 10; otherwise it is Windows 8.
            return f.realVersionKnown && f.realMajor >= 10 ? "Windows 10" : "Windows 8";
        case 3:
            return f.workstation ? "Windows 8.1" : "Windows Server 2012 R2";
        default:
            return kUnknown;
    }
}

}  // namespace

std::string windowsVersionName(const WindowsVersionFacts& facts) {
    if (!facts.known)
        return kUnknown;
    switch (facts.major) {
        case 4:
            return version4(facts);
        case 5:
            return version5(facts);
        case 6:
            return version6(facts);
        case 10:
            // Only 10.0 is known; for example, 10.1 yields the unknown string.
            if (facts.minor != 0)
                return kUnknown;
            return facts.workstation ? "Windows 10" : "Windows Server 2016 Technical Preview";
        default:
            return kUnknown;
    }
}

}  // namespace weblog
