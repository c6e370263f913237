// The machine facts the web-log client sends, each checked against the
// kernel's own record or another tool's answer rather than the call it wraps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>

#include "platform/DiskSpace.h"
#include "platform/HostName.h"
#include "platform/ProcessorId.h"
#include "platform/SystemRelease.h"

namespace {

std::string firstLineOf(const std::string& path) {
    std::string line;
    std::getline(std::ifstream(path), line);
    return line;
}

// The first line a shell command prints.
std::string commandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char line[256] = {};
    if (!pipe || !std::fgets(line, sizeof line, pipe.get()))
        return std::string();
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

uint64_t fileSystemIdOf(const std::string& folder) {
    platform::DiskSpaceFacts facts;
    EXPECT_TRUE(platform::diskSpace().query(folder, facts)) << folder;
    return facts.fileSystemId;
}

}  // namespace

TEST(MachineFactsTest, TheSystemIsTheOneTheKernelNames) {
    const platform::SystemRelease system = platform::runningSystem();
    EXPECT_EQ(system.kernelName, firstLineOf("/proc/sys/kernel/ostype"));
    EXPECT_EQ(system.kernelRelease, firstLineOf("/proc/sys/kernel/osrelease"));
    EXPECT_EQ(system.machine, commandOutput("uname -m"));
    EXPECT_FALSE(system.prettyName.empty()) << "every supported system ships os-release";
    EXPECT_EQ(system.prettyName.find('"'), std::string::npos) << "unquoted";
}

TEST(MachineFactsTest, TheHostNameIsWholeAndResolvesToADottedAddressIfAny) {
    EXPECT_EQ(platform::hostName(), firstLineOf("/proc/sys/kernel/hostname"));
    const std::string address = platform::firstIPv4Address(platform::hostName());
    EXPECT_TRUE(address.empty() || std::regex_match(address, std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << address;
    EXPECT_EQ(platform::firstIPv4Address("localhost"), "127.0.0.1");
    EXPECT_EQ(platform::firstIPv4Address(""), "");
    EXPECT_EQ(platform::firstIPv4Address("no-such-host.invalid"), "");
}

// Many systems map their own name to a loopback address; the machine's
// address is then the one its network interface has.
TEST(MachineFactsTest, TheMachineAddressIsOnTheNetworkWhenTheMachineHasOne) {
    const std::string network = platform::networkIPv4Address();
    const std::string machine = platform::machineIPv4Address();
    EXPECT_TRUE(machine.empty() || std::regex_match(machine, std::regex(R"(\d+\.\d+\.\d+\.\d+)")))
        << machine;
    if (!network.empty()) {
        EXPECT_NE(machine.rfind("127.", 0), 0u) << machine;
        EXPECT_NE(network.rfind("169.254.", 0), 0u) << network;
    } else {
        EXPECT_EQ(machine, platform::firstIPv4Address(platform::hostName()));
    }
}

TEST(MachineFactsTest, TheProcessorSignatureIsSixteenStableHexDigits) {
    const std::string signature = platform::processorSignature();
    EXPECT_TRUE(std::regex_match(signature, std::regex("[0-9A-F]{16}"))) << signature;
    EXPECT_EQ(signature, platform::processorSignature());
}

// The identifier `stat --file-system` reports, for the root and for procfs,
// which is always a file system of its own. stat writes the kernel's two
// 32-bit words first then second ("%x%08x"); the C library's one number
// holds the first word in its low half.
TEST(MachineFactsTest, TheFileSystemIdTellsFileSystemsApart) {
    for (const char* folder : {"/", "/proc"}) {
        const std::string stat = commandOutput(std::string("stat --file-system -c %i ") + folder);
        ASSERT_GT(stat.size(), 8u) << folder;
        const uint64_t first = std::stoull(stat.substr(0, stat.size() - 8), nullptr, 16);
        const uint64_t second = std::stoull(stat.substr(stat.size() - 8), nullptr, 16);
        EXPECT_EQ(fileSystemIdOf(folder), first | second << 32) << folder << " " << stat;
    }
    EXPECT_NE(fileSystemIdOf("/"), fileSystemIdOf("/proc"));
}
