/*
 * Writes one time-stamped line per call. Lines written before attach are kept in memory, and
 * attach copies them into the new file in order. After that, each line goes straight to the file
 * and is flushed.
 */
#include "tools/demo-product/InstallLog.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace {

// Local wall-clock time to the millisecond: tv_usec / 1000 gives 0..999, printed as three digits.
std::string timestamp() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return text;
}

}  // namespace

bool InstallLog::attach(const std::string& path) {
    file_ = platform::openStreamForWriting(path, platform::WriteMode::Truncate);
    if (!file_)
        return false;
    path_ = path;
    for (const std::string& text : pending_)
        std::fputs(text.c_str(), file_.get());
    pending_.clear();
    std::fflush(file_.get());
    return true;
}

void InstallLog::line(const std::string& text) {
    lastText_ = text;
    const std::string full = timestamp() + "   " + text + "\n";
    if (!file_) {
        pending_.push_back(full);
        return;
    }
    std::fputs(full.c_str(), file_.get());
    std::fflush(file_.get());
}
