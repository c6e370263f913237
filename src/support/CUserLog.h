// The usage-event reporter: one per process. Any thread queues events with
// AddEvent, which never touches the network and never waits longer than
// 200 ms for the queue; the reporter's worker identifies the machine through
// its own web-log client, queues "launchDownloader001", then delivers the
// events one at a time, oldest first, as Measurement Protocol hits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/support/BoundedLock.h"
#include "src/support/UsageEvent.h"
#include "weblog/IWebLog.h"

// What a reporter puts into every hit besides the event.
struct ReporterSettings {
    std::string trackingId;   // "tid"
    std::string versionText;  // "av" and "cd1": "major.minor.build" of the file version
    std::string siteName101;  // "cd3" for site number 101
    std::string siteName106;  // "cd3" for site number 106
    std::string siteName102;  // "cd3" for site number 102
};

class CUserLog {
  public:
    // The longest AddEvent waits for the queue before dropping the event.
    static constexpr std::chrono::milliseconds kLockWait{200};
    // How often the idle worker looks at the queue (it is also woken by AddEvent).
    static constexpr std::chrono::milliseconds kIdleWait{500};
    // How long the end of the reporter lets the worker deliver what is queued.
    static constexpr std::chrono::milliseconds kStopWait{1000};
    static constexpr int kInitUserCalls = 3;

    // The process's reporter, created on the first call (thread-safe) with the
    // build's settings, the executable's version and a client of its own; its
    // worker starts at once. It ends with the process.
    static CUserLog& Instance();

    // A reporter with a queue only: no client, no worker (tests of the queue).
    CUserLog();
    // A reporter that owns `client` and starts its worker now. The idle worker
    // looks at the queue every `idleWait` besides being woken (tests make it
    // long, so that a missed wake-up shows as a lost event, not a delay).
    CUserLog(std::unique_ptr<IWebLog, WebLogReleaser> client, ReporterSettings settings,
             std::chrono::milliseconds idleWait = kIdleWait);
    // Stop().
    ~CUserLog();
    CUserLog(const CUserLog&) = delete;
    CUserLog& operator=(const CUserLog&) = delete;

    // The site number and product name carried by every hit built from now on.
    void SetContext(int siteId, const std::string& productName);

    // Whether AddEvent queues events: the user's consent to usage reporting,
    // on by default. Turning it off drops later events only; what is already
    // queued is still delivered.
    void SetReporting(bool enabled);
    bool Reporting() const;

    // Appends an event to the queue; drops it when reporting is off or the
    // queue's lock cannot be had within kLockWait.
    void AddEvent(const std::string& category, const std::string& action, const std::string& label);

    // Removes the oldest event into `event`. Returns false when the queue is
    // empty or its lock could not be had within kLockWait.
    bool TakeOldest(UsageEvent& event);

    // A copy of the queue, oldest first (for diagnostics and tests).
    std::vector<UsageEvent> QueuedEvents();

    int SiteId() const;
    std::string ProductName() const;

    // "&cd1=<version>&cd2=-1&[cd3=<site name>&]cd4=<product>", from the
    // context of this moment; cd3 only for sites 101, 106 and 102. Values are
    // percent-encoded.
    std::string CustomDimensionTail() const;

    // "major.minor.build" of a file version ("2.4.0.3" gives "2.4.0").
    static std::string VersionText(int major, int minor, int build);

    // Sets the stop flag and lets the worker deliver what is queued for at
    // most kStopWait; then drops the rest, cuts a request in progress short
    // (IWebLog::Cancel), waits for the worker and releases the client. Events
    // added later stay queued. For a process that ends without destroying its
    // objects; the destructor calls it too. Idempotent.
    void Stop();

    // True once the worker has ended.
    bool WorkerEnded() const;

    // The queue's lock ("UserLogMutex"), exposed so tests can hold it.
    BoundedLock& QueueLock();

  private:
    struct Core;
    static void runWorker(std::shared_ptr<Core> core);

    // Shared with the worker thread.
    std::shared_ptr<Core> core_;
    std::thread worker_;
};
