// Starting other programs: the product installer and the installed product.
// Programs are started from an argument vector, never through a shell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A started program. Destroying the handle neither waits for nor ends it; a
// program still running then is reaped in the background when it ends, so it
// never stays behind as a zombie.
class ChildHandle {
  public:
    virtual ~ChildHandle() = default;
    // Waits up to `milliseconds` for the program to end. True when it has ended.
    virtual bool waitFor(uint32_t milliseconds) = 0;
    virtual int pid() const = 0;
    // The exit status once waitFor() has seen the program end (128 + the
    // signal when a signal ended it); -1 before that.
    virtual int exitStatus() const { return -1; }
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` with `arguments` (argv[1]...; argv[0] is the program's
    // path) in `workingFolder` (empty: the current folder). A program named
    // without a "/" is looked up in PATH. The child gets the parent's
    // environment and default signal handling. Returns null with `error` (an
    // errno value) when it cannot be started, also when the program cannot be
    // executed or the working folder cannot be entered.
    virtual std::unique_ptr<ChildHandle> start(const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               const std::string& workingFolder, int& error) = 0;
};

// Lets the owner execute the regular file `path` (adds the owner's execute
// permission; a symbolic link is refused, not followed). Used for a download
// that has passed its digest check. False (errno set) on failure.
bool markExecutable(const std::string& path);

// The process's launcher (posix_spawn). Lives for the whole process.
ProcessLauncher& processLauncher();

// Splits a command line the way the product installers read theirs: blanks
// (space, tab) separate arguments, double quotes group and are removed,
// backslashes are literal; an argument that starts with "/D=" takes the rest
// of the line unchanged (quotes and blanks included). A quoted empty text
// ("") is an empty argument.
std::vector<std::string> splitInstallerCommandLine(const std::string& commandLine);

}  // namespace platform
