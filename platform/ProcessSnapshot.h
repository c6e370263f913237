// The list of running processes, as the installer needs it: to learn whether
// the product is running before it is installed over.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    int pid = 0;
    // The executable's file name without its folder ("salvage"), as the
    // process was started; compared exactly by callers.
    std::string exeName;
};

class ProcessSnapshot {
  public:
    virtual ~ProcessSnapshot() = default;
    // Fills `processes` with every process whose executable name can be
    // learnt (others are left out). False when the list itself cannot be read.
    virtual bool take(std::vector<ProcessEntry>& processes) = 0;
};

// The process's snapshot source (/proc). Lives for the whole process.
ProcessSnapshot& processSnapshot();

}  // namespace platform
