/*
 * Supplies millisecond ticks from CLOCK_MONOTONIC, which wall-clock changes do not move, and a
 * sleep, behind the Clock interface.
 */
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/NoDestructor.h"

namespace platform {
namespace {

class MonotonicClock final : public Clock {
  public:
    // Delegates to the free function so both report the same ticks.
    Tick tickCount() override { return platform::tickCount(); }
    void sleepMs(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

Tick tickCount() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds times 1000 plus the whole milliseconds of the nanoseconds: 5 s and 250,000,000 ns
    // give 5250.
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<Tick>(ms);
}

Clock& systemClock() {
    static NoDestructor<MonotonicClock> clock;
    return clock.get();
}

}  // namespace platform
