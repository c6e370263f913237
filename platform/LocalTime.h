// The local wall-clock time, field by field.
#pragma once

namespace platform {

struct LocalTime {
    int year;
    int month;      // 1..12
    int dayOfWeek;  // 0 = Sunday
    int day;        // 1..31
    int hour;
    int minute;
    int second;
    int milliseconds;
};

LocalTime localTime();

}  // namespace platform
