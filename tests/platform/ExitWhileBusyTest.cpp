// The machine's facilities stay usable while the process exits: a reporter or
// download worker that is still asking them when exit() runs the static
// destructors must not call into a destroyed object. UndefinedBehaviorSanitizer
// reports such a call on standard error (the sanitizer build runs this suite);
// a normal build checks that the exit still ends with the code it was given.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/HostName.h"
#include "platform/NetworkAdapters.h"
#include "platform/NetworkInterfaces.h"
#include "tests/TempFolder.h"
#include "tests/TextFile.h"

namespace {

// In a forked child: a thread asks the facilities without pause; once every
// one has answered at least once, the main thread exits with 7.
[[noreturn]] void exitWhileAThreadAsks() {
    std::atomic<bool> askedOnce{false};
    std::thread([&askedOnce] {
        for (;;) {
            std::vector<platform::NetworkInterfaceState> interfaces;
            platform::networkInterfaces().list(interfaces);
            std::vector<platform::NetworkAdapter> adapters;
            platform::networkAdapters().list(adapters);
            platform::DiskSpaceFacts facts;
            platform::diskSpace().query("/", facts);
            platform::systemClock().tickCount();
            platform::machineIPv4Address();
            askedOnce = true;
        }
    }).detach();
    while (!askedOnce)
        std::this_thread::yield();
    std::exit(7);
}

TEST(ExitWhileBusyTest, FacilitiesInUseByAThreadOutliveTheExit) {
    testing_support::TempFolder folder;
    for (int round = 0; round < 10; ++round) {
        const std::string errors = folder / ("stderr-" + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
                ::_exit(1);
            exitWhileAThreadAsks();
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(7, WEXITSTATUS(status)) << "round " << round;
        const std::string reported = testing_support::readText(errors);
        EXPECT_EQ(std::string::npos, reported.find("runtime error")) << reported;
    }
}

}  // namespace
