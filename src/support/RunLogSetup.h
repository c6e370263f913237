// Points the logger "default" at the run log in the working folder.
#pragma once

#include <string>

#include "src/CConfigure.h"

namespace support {

// The line format of every run log record.
constexpr const char kRunLogLineFormat[] = "%datetime--[Thread](%thread) %msg";

// The run log path: <workingFolder>/<installer file name>.log.
std::string runLogPath(const std::string& workingFolder, const CConfigure& config);

// Resets a configuration to the library's defaults and sets, for the Info
// level, the line format "%datetime--[Thread](%thread) %msg", logging on,
// standard output on, file on, and the run log path; the other levels keep
// their defaults but write to the run log too (the crash handler's Fatal
// "CRASH HANDLED" record with its stack). Then reconfigures the logger
// "default" with it. Returns 1.
int configureRunLog(const std::string& workingFolder, const CConfigure& config);

}  // namespace support
