// The process list from /proc: each numeric entry is a process; its name is
// the file name of its executable (/proc/<pid>/exe), or, where that link
// cannot be read (another user's process), the base name of argv[0].
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <memory>

#include "platform/Files.h"
#include "platform/NoDestructor.h"
#include "platform/Paths.h"
#include "platform/ProcessSnapshot.h"

namespace platform {
namespace {

const char kDeletedSuffix[] = " (deleted)";

bool isPid(const char* name, int& pid) {
    if (*name == '\0')
        return false;
    long value = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)) || value > INT_MAX / 10)
            return false;
        value = value * 10 + (*c - '0');
    }
    pid = static_cast<int>(value);
    return pid > 0;
}

// The executable's file name, "" when the link cannot be read (kernel
// threads, other users' processes without the rights).
std::string exeLinkName(const std::string& procEntry) {
    char target[PATH_MAX];
    const ssize_t n = readlink((procEntry + "/exe").c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return std::string();
    std::string path(target, static_cast<size_t>(n));
    // A program replaced on disk while it runs is still that program.
    const std::string deleted = kDeletedSuffix;
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return baseName(path);
}

// The base name of argv[0], "" for kernel threads (empty command line).
std::string argv0Name(const std::string& procEntry) {
    std::string cmdline;
    if (!readWholeFile(procEntry + "/cmdline", cmdline))
        return std::string();
    const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    return argv0.empty() ? std::string() : baseName(argv0);
}

class ProcProcessSnapshot : public ProcessSnapshot {
  public:
    bool take(std::vector<ProcessEntry>& processes) override {
        processes.clear();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), &closedir);
        if (!dir)
            return false;
        while (const dirent* entry = readdir(dir.get())) {
            ProcessEntry process;
            if (!isPid(entry->d_name, process.pid))
                continue;
            const std::string procEntry = std::string("/proc/") + entry->d_name;
            process.exeName = exeLinkName(procEntry);
            if (process.exeName.empty())
                process.exeName = argv0Name(procEntry);
            if (!process.exeName.empty())
                processes.push_back(std::move(process));
        }
        return !processes.empty();
    }
};

}  // namespace

ProcessSnapshot& processSnapshot() {
    static NoDestructor<ProcProcessSnapshot> snapshot;
    return snapshot.get();
}

}  // namespace platform
