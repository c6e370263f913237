// The millisecond tick counter and sleeping, behind an interface so that
// tests can drive time by hand instead of waiting.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, 32 bits, wrapping after ~49.7 days.
using Tick = uint32_t;

// Milliseconds from `earlier` to `later`, correct across one wrap-around.
inline uint32_t tickDiff(Tick later, Tick earlier) {
    return later - earlier;
}

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Tick tickCount() = 0;
    virtual void sleepMs(uint32_t milliseconds) = 0;
};

// The process's real clock (CLOCK_MONOTONIC). Lives for the whole process.
Clock& systemClock();

// The real tick counter, for code that takes no clock.
Tick tickCount();

}  // namespace platform
