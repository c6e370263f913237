// A lock whose waits can be bounded (the Lockable and TimedLockable
// requirements, so std::unique_lock works with it). It is built on a plain
// mutex and a condition variable rather than std::timed_mutex, whose timed
// lock goes through pthread_mutex_clocklock, which race detectors of this
// toolchain do not see: every hand-over of this lock is visible to them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class BoundedLock {
  public:
    BoundedLock() = default;
    BoundedLock(const BoundedLock&) = delete;
    BoundedLock& operator=(const BoundedLock&) = delete;

    void lock() {
        std::unique_lock<std::mutex> guard(state_);
        released_.wait(guard, [this] { return !held_; });
        held_ = true;
    }

    bool try_lock() {
        std::lock_guard<std::mutex> guard(state_);
        if (held_)
            return false;
        held_ = true;
        return true;
    }

    // Waits at most `wait` for the lock; false when it stayed taken.
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }

    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock<std::mutex> guard(state_);
        if (!released_.wait_until(guard, deadline, [this] { return !held_; }))
            return false;
        held_ = true;
        return true;
    }

    void unlock() {
        {
            std::lock_guard<std::mutex> guard(state_);
            held_ = false;
        }
        released_.notify_one();
    }

  private:
    std::mutex state_;  // guards held_; held only for a moment, never while waiting
    std::condition_variable released_;
    bool held_ = false;
};
