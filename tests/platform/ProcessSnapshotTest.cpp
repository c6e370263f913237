/*
 * Checks the process snapshot against the running test and spawned children. Each entry pairs a
 * pid with the file name of its executable, taken from the executable itself rather than argv[0],
 * and that name survives the file being deleted. NamedChild spawns a copy of sleep under a chosen
 * file name and kills and reaps it when destroyed, so no child outlives its test.
 */
#include "platform/ProcessSnapshot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/TempFolder.h"

// posix_spawn takes the environment block explicitly; this is the process's own.
extern char** environ;

namespace {

// A real program under a name of our own, running until the test ends.
class NamedChild {
  public:
    // argv points into the by-value args, which only need to live through the posix_spawn call; on
    // failure pid_ is set back to 0 so the destructor does nothing.
    NamedChild(const std::string& program, std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
    }
    // SIGKILL followed by waitpid, so the child is reaped rather than left as a zombie.
    ~NamedChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
};

// Returns the pid of the first entry whose name matches exactly; it returns false when the
// snapshot fails or nothing matches.
bool findByName(const std::string& name, int& pid) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::processSnapshot().take(processes))
        return false;
    for (const platform::ProcessEntry& p : processes) {
        if (p.exeName == name) {
            pid = p.pid;
            return true;
        }
    }
    return false;
}

TEST(ProcessSnapshotTest, ListsThisProcessUnderItsExecutableName) {
    std::vector<platform::ProcessEntry> processes;
    ASSERT_TRUE(platform::processSnapshot().take(processes));
    // The expected name is read from /proc/self/exe, so it follows whatever the test binary is
    // called.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    bool found = false;
    for (const platform::ProcessEntry& p : processes)
        found = found || (p.pid == getpid() && p.exeName == self);
    EXPECT_TRUE(found) << self;
}

TEST(ProcessSnapshotTest, FindsAChildByTheFileNameOfItsExecutable) {
    testing_support::TempFolder temp;
    // The executable's file name counts, not the name given as argv[0].
    const std::string program = temp / "Salvage Probe";
    // The copy gives the executable a file name containing a blank, unlike the argv[0] passed to
    // it.
    std::filesystem::copy_file("/bin/sleep", program);
    NamedChild child(program, {"something-else", "30"});
    ASSERT_GT(child.pid(), 0);

    int pid = 0;
    ASSERT_TRUE(findByName("Salvage Probe", pid));
    EXPECT_EQ(pid, child.pid());
    EXPECT_FALSE(findByName("salvage probe", pid)) << "names compare exactly";
    // The argv[0] given to the child must not be found.
    EXPECT_FALSE(findByName("something-else", pid));
}

TEST(ProcessSnapshotTest, AProgramDeletedWhileRunningKeepsItsName) {
    testing_support::TempFolder temp;
    const std::string program = temp / "salvage-replaced";
    std::filesystem::copy_file("/bin/sleep", program);
    NamedChild child(program, {program, "30"});
    ASSERT_GT(child.pid(), 0);
    // Wait until the child runs the copied program, then remove it from disk.
    for (int i = 0; i < 200 && std::filesystem::read_symlink("/proc/" +
                                                             std::to_string(child.pid()) + "/exe")
                                       .string() != program;
         ++i)
        usleep(10000);
    // The file is removed only once /proc shows the child executing the copy, since before that
    // its executable is still another file.
    std::filesystem::remove(program);

    int pid = 0;
    // The kernel marks a deleted executable's link with a suffix, and the snapshot must still
    // report the bare file name.
    ASSERT_TRUE(findByName("salvage-replaced", pid));
    EXPECT_EQ(pid, child.pid());
}

}  // namespace
