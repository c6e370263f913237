// The usage-event reporter: one per process. Any thread queues events with
// AddEvent, which never touches the network and never waits longer than
// 200 ms for the queue; the reporter's worker delivers them oldest first.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "src/support/UsageEvent.h"

class CUserLog {
  public:
    // The longest AddEvent waits for the queue before dropping the event.
    static constexpr std::chrono::milliseconds kLockWait{200};

    // The process's reporter, created on the first call (thread-safe).
    static CUserLog& Instance();

    // The site number and product name carried by every hit built from now on.
    void SetContext(int siteId, const std::string& productName);

    // Appends an event to the queue; drops it when the queue's lock cannot be
    // had within kLockWait.
    void AddEvent(const std::string& category, const std::string& action, const std::string& label);

    // Removes the oldest event into `event`. Returns false when the queue is
    // empty or its lock could not be had within kLockWait.
    bool TakeOldest(UsageEvent& event);

    // A copy of the queue, oldest first (for diagnostics and tests).
    std::vector<UsageEvent> QueuedEvents();

    int SiteId() const;
    std::string ProductName() const;

    // Reporters other than Instance() exist only in tests.
    CUserLog() = default;
    CUserLog(const CUserLog&) = delete;
    CUserLog& operator=(const CUserLog&) = delete;

    // The queue's lock ("UserLogMutex"), exposed so tests can hold it.
    std::timed_mutex& QueueLock() { return queueLock_; }

  private:
    std::timed_mutex queueLock_;
    std::deque<UsageEvent> queue_;

    mutable std::mutex contextLock_;
    int siteId_ = 0;
    std::string productName_;
};
