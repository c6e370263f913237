// Starting other programs: the product installer and the installed product.
// Programs are started from an argument vector, never through a shell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A started program. Destroying the handle neither waits for nor ends it.
class ChildHandle {
  public:
    virtual ~ChildHandle() = default;
    // Waits up to `milliseconds` for the program to end. True when it has ended.
    virtual bool waitFor(uint32_t milliseconds) = 0;
    virtual int pid() const = 0;
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` with `arguments` (argv[1]...; argv[0] is the program's
    // path) in `workingFolder` (empty: the current folder). Returns null with
    // `error` (an errno value) when it cannot be started.
    virtual std::unique_ptr<ChildHandle> start(const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               const std::string& workingFolder, int& error) = 0;
};

// The process's launcher (posix_spawn). Lives for the whole process.
ProcessLauncher& processLauncher();

// Splits a command line the way the product installers read theirs: blanks
// separate arguments, double quotes group and are removed, backslashes are
// literal; an argument that starts with "/D=" takes the rest of the line.
std::vector<std::string> splitInstallerCommandLine(const std::string& commandLine);

}  // namespace platform
