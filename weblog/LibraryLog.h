// The web-log library's own log file: "<machine state>/Logs/.log" (the
// library's log name is empty in this program). The "Logs" folder is never
// created: without it, messages are dropped. The file is opened without
// following a link, since the installer runs as root.
#pragma once

#include <string>

namespace weblog {

// Appends "[year/month/day-hour:minute:second] " (no leading zeros) and the
// printf-style message. A message that cannot be written is dropped.
void LogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log file's path, built once per process on first use.
const std::string& libraryLogPath();

}  // namespace weblog
