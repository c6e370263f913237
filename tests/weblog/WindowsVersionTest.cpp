// The Windows version table, with injected version facts.
#include "weblog/WindowsVersion.h"

#include <gtest/gtest.h>

namespace {

using weblog::WindowsVersionFacts;

// Sets only the major and minor version and the workstation flag; every other field keeps its
// default.
WindowsVersionFacts facts(int major, int minor, bool workstation = true) {
    WindowsVersionFacts f;
    f.major = major;
    f.minor = minor;
    f.workstation = workstation;
    return f;
}

// Rows are tried in order and the first match names the version. A 5.2 workstation without AMD64
// falls through to the server row. A 6.2 system whose real major version is known to be 10 takes
// the major-10 name ahead of the 6.2 row. known == false gives the unknown text even for 10.0.
// Versions 6.4, 10.1 and 3.51 match no row.
TEST(WindowsVersionTest, TheFirstMatchingRowNamesTheVersion) {
    WindowsVersionFacts nt4 = facts(4, 0), win95 = facts(4, 0);
    win95.platformNt = false;
    WindowsVersionFacts xp64 = facts(5, 2), server2003 = facts(5, 2, false),
                        server2003r2 = facts(5, 2, false);
    xp64.amd64Processor = true;
    server2003r2.serverR2 = true;
    WindowsVersionFacts win10by62 = facts(6, 2);
    win10by62.realVersionKnown = true;
    win10by62.realMajor = 10;
    WindowsVersionFacts unknown = facts(10, 0);
    unknown.known = false;

    const std::pair<WindowsVersionFacts, std::string> cases[] = {
        {nt4, "Microsoft Windows NT 4.0"},
        {win95, "Microsoft Windows 95"},
        {facts(4, 10), "Microsoft Windows 98"},
        {facts(4, 90), "Microsoft Windows Me"},
        {facts(5, 0), "Windows 2000"},
        {facts(5, 1), "Windows XP"},
        {xp64, "Windows XP Professional x64 Edition"},
        {server2003, "Windows Server 2003"},
        {server2003r2, "Windows Server 2003 R2"},
        {facts(5, 2), "Windows Server 2003"},  // a workstation without AMD64
        {facts(6, 0), "Windows Vista"},
        {facts(6, 0, false), "Windows Server 2008"},
        {facts(6, 1), "Windows 7"},
        {facts(6, 1, false), "Windows Server 2008 R2"},
        {win10by62, "Windows 10"},
        {facts(6, 2), "Windows 8"},
        {facts(6, 2, false), "Windows Server 2012"},
        {facts(6, 3), "Windows 8.1"},
        {facts(6, 3, false), "Windows Server 2012 R2"},
        {facts(10, 0), "Windows 10"},
        {facts(10, 0, false), "Windows Server 2016 Technical Preview"},
        {facts(6, 4), "unknown OperatingSystem."},
        {facts(10, 1), "unknown OperatingSystem."},
        {facts(3, 51), "unknown OperatingSystem."},
        {unknown, "unknown OperatingSystem."},
    };
    for (const auto& [version, name] : cases)
        EXPECT_EQ(weblog::windowsVersionName(version), name)
            << version.major << "." << version.minor << (version.workstation ? " ws" : " server");
}

}  // namespace
