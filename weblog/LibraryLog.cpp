/*
 * Writes time-stamped messages to the library's log file, whose path is built once per process and
 * reused. Each LogToFile call opens the file afresh for appending, writes the stamp, then the
 * formatted message.
 */
#include "weblog/LibraryLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"

namespace weblog {
namespace {

const char kLogName[] = "";

}  // namespace

const std::string& libraryLogPath() {
    // A function-local static is built once, even by racing first callers.
    static const std::string path = platform::joinPath(
        platform::joinPath(platform::machineStateFolder(), "Logs"), std::string(kLogName) + ".log");
    return path;
}

void LogToFile(const char* format, ...) {
    // The file is opened on every call with owner-only permissions (0600). When it cannot be
    // opened, the message is silently dropped.
    platform::UniqueFile file =
        platform::openStreamForWriting(libraryLogPath(), platform::WriteMode::Append, 0600);
    if (!file)
        return;
    const platform::LocalTime now = platform::localTime();
    std::fprintf(file.get(), "[%u/%u/%u-%u:%u:%u] ", now.year, now.month, now.day, now.hour,
                 now.minute, now.second);
    // The variadic arguments are handed straight to vfprintf, so `format` must match them exactly.
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file.get(), format, arguments);
    va_end(arguments);
}

}  // namespace weblog
