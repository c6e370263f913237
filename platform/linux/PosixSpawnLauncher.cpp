// ProcessLauncher backend: posix_spawn from an argument vector; waiting
// through a pidfd (poll), or by polling waitpid where pidfds are missing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/NoDestructor.h"
#include "platform/ProcessLauncher.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace platform {
namespace {

// Owns a posix_spawn attribute or file-action object.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    // Both objects are initialised together and destroyed in reverse order when the spawn scope
    // ends.
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnAttributes() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Follows the shell convention. A normal exit gives its code, death by a signal gives 128 plus the
// signal number (SIGKILL, 9, gives 137), and anything else gives -1.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

class SpawnedChild final : public ChildHandle {
  public:
    explicit SpawnedChild(pid_t pid)
        : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}

    ~SpawnedChild() override {
        if (reaped_)
            return;
        // Still running (or not yet collected): reap it whenever it ends.
        const pid_t pid = pid_;
        // The detached thread blocks in waitpid so the ended child does not remain a zombie,
        // restarting when a signal interrupts it.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }

    bool waitFor(uint32_t milliseconds) override {
        if (reaped_)
            return true;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // Checking before pausing gives a timeout of 0 one non-blocking check. Each pause is
        // bounded by the time left, so the call returns soon after the deadline.
        for (;;) {
            if (tryReap())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pause(static_cast<int>(left.count()));
        }
    }

    int pid() const override { return pid_; }
    int exitStatus() const override { return status_; }

  private:
    bool tryReap() {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        // A result of 0 means the child is still running, and status_ stays -1.
        if (r == pid_) {
            reaped_ = true;
            status_ = statusOf(status);
        } else if (r < 0) {
            reaped_ = true;  // not our child any more (collected elsewhere)
        }
        return reaped_;
    }

    // Sleeps until the child may have ended, at most `ms`.
    void pause(int ms) {
        if (pidfd_) {
            // A pidfd becomes readable when its process ends, so poll wakes at once instead of
            // waiting out the time.
            struct pollfd p = {pidfd_.get(), POLLIN, 0};
            ::poll(&p, 1, ms);
            return;
        }
        // Without a pidfd, sleeps of at most 10 ms bound the delay between the child ending and
        // the next waitpid check.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 10 ? ms : 10));
    }

    pid_t pid_;
    UniqueFd pidfd_;
    bool reaped_ = false;
    int status_ = -1;
};

class PosixSpawnLauncher final : public ProcessLauncher {
  public:
    std::unique_ptr<ChildHandle> start(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& workingFolder, int& error) override {
        // argv borrows the strings' buffers, which live until posix_spawn returns. argv[0] is the
        // program as given, and the list ends with null.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        SpawnAttributes spawn;
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // The child starts with no blocked signals and every signal at its default action, so this
        // process's masks and ignored signals are not passed on.
        posix_spawnattr_setsigmask(&spawn.attr, &none);
        posix_spawnattr_setsigdefault(&spawn.attr, &all);
        posix_spawnattr_setflags(&spawn.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // addchdir_np is a glibc extension; the child changes to that folder before the program
        // runs.
        if (!workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&spawn.actions, workingFolder.c_str());

        pid_t pid = -1;
        // A program without "/" is looked up in PATH through posix_spawnp.
        const bool searchPath = program.find('/') == std::string::npos;
        const int r = searchPath ? ::posix_spawnp(&pid, program.c_str(), &spawn.actions,
                                                  &spawn.attr, argv.data(), environ)
                                 : ::posix_spawn(&pid, program.c_str(), &spawn.actions, &spawn.attr,
                                                 argv.data(), environ);
        // posix_spawn returns an errno value instead of setting errno, and that value is handed
        // back through `error`.
        if (r != 0) {
            error = r;
            return nullptr;
        }
        error = 0;
        return std::make_unique<SpawnedChild>(pid);
    }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Adds the owner's execute bit to a regular file and keeps its other permission, setuid, setgid
// and sticky bits. O_NOFOLLOW makes a symbolic link fail rather than change its target.
bool markExecutable(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file)
        return false;
    struct stat info;
    if (::fstat(file.get(), &info) != 0)
        return false;
    // Anything but a regular file is refused with EINVAL.
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return ::fchmod(file.get(), (info.st_mode & 07777) | S_IXUSR) == 0;
}

ProcessLauncher& processLauncher() {
    static NoDestructor<PosixSpawnLauncher> launcher;
    return launcher.get();
}

// Splits at blanks. Double quotes group blanks into one argument and are dropped, so a"b c"d gives
// "ab cd". An argument starting with "/D=" takes the rest of the line verbatim: "/S /D=/opt/My
// App" gives "/S" and "/D=/opt/My App".
std::vector<std::string> splitInstallerCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i == n)
            break;
        // "/D=" is tested only at the start of an argument, so inside one it is ordinary text.
        if (commandLine.compare(i, 3, "/D=") == 0) {
            arguments.push_back(commandLine.substr(i));
            break;
        }
        std::string argument;
        bool quoted = false;
        for (; i < n && (quoted || !isBlank(commandLine[i])); ++i) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                argument += commandLine[i];
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace platform
