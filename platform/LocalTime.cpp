#include "platform/LocalTime.h"

#include <sys/time.h>
#include <time.h>

namespace platform {

// Seconds and microseconds come from one gettimeofday call, so the milliseconds belong to the same
// second. tm counts years from 1900 and months from 0, hence the shifts.
LocalTime localTime() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm parts;
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_wday,        parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,
                     parts.tm_sec,         static_cast<int>(now.tv_usec / 1000)};
}

}  // namespace platform
