// Worker threads of a download. CThread is a parked thread that runs one job
// each time it is woken; CDownloadThread's job is one attempt at one task.
// CThreadManager owns the pool and keeps idle and busy workers apart;
// CDownloadThreadManager opens the output file all its workers write.
//
// Threads: the managers are used only by the downloader's control thread.
// Workers write only the task they hold; their file writes take the
// download's write lock (one per download, not process-wide).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"
#include "src/CLibcurlTool.h"
#include "src/DownloadTask.h"

// Wakes the control thread when a worker has finished a job, so it need not
// poll to notice.
class WorkerSignal {
  public:
    void notify();
    // Returns when notified since the last wait, or after `timeout`.
    void waitFor(std::chrono::milliseconds timeout);

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool pending_ = false;
};

class CThread {
  public:
    enum State : int { kEnd = 0, kAssigned = 1, kIdle = 2 };

    explicit CThread(std::shared_ptr<WorkerSignal> signal);
    virtual ~CThread();  // ends and joins the thread
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the worker loop. Returns 1.
    int start();
    // Gives the worker a job and wakes it. Returns 1.
    int assign(DownloadTask* job);
    // Tells an idle worker to end its loop; returns without waiting.
    void endLoop();
    // Ends the loop (after a job in progress) and joins the thread; idempotent.
    void endAndJoin();
    int state() const { return state_.load(); }

    // The job (nothing in the base class).
    virtual int run() { return 1; }

  protected:
    // Waits `pause`, or less when the worker is being ended.
    void pauseUnlessEnding(std::chrono::milliseconds pause);

    DownloadTask* task = nullptr;

  private:
    void loop();
    void wake();

    std::thread handle_;
    std::atomic<int> state_{kIdle};
    std::mutex wakeLock_;
    std::condition_variable wakeEvent_;
    bool woken_ = false;             // auto-reset event
    std::atomic<bool> quit_{false};  // set by the destructor only
    std::shared_ptr<WorkerSignal> signal_;
};

class CDownloadThread : public CThread {
  public:
    CDownloadThread(std::shared_ptr<WorkerSignal> signal, int outputFd, std::mutex& writeLock);
    ~CDownloadThread() override;

    // One attempt at the task: a complete task becomes finished without a
    // request; otherwise its missing bytes are requested, RequestTimes grows
    // by one and the task becomes tried. An attempt that wrote nothing is
    // followed by kFailedAttemptPause, so a server that refuses a range, or
    // is down, is not asked again thousands of times a second.
    int run() override;

    static constexpr std::chrono::milliseconds kFailedAttemptPause{50};

  private:
    int outputFile_;
    std::mutex& writeLock_;
    std::unique_ptr<CLibcurlTool> tool_;  // kept across tasks: its connection is reused
};

class CThreadManager {
  public:
    CThreadManager();
    virtual ~CThreadManager();
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    // Creates and starts `count` idle workers; returns the number created.
    virtual int createThreads(int count);
    // Gives `job` to the last idle worker; 0 when none is idle.
    int assignTask(DownloadTask* job);
    // Moves every busy worker that is idle again to the idle list.
    void reclaimThreads();
    // Ends every idle worker's loop; busy workers are not affected.
    void stopThreads();
    bool hasBusyThread() const { return !busyThreads.empty(); }
    bool hasIdleThread() const { return !idleThreads.empty(); }

    // Waits until some worker finishes a job, at most `timeout`.
    void waitForWorker(std::chrono::milliseconds timeout) { signal_->waitFor(timeout); }

  protected:
    void adopt(std::unique_ptr<CThread> worker);
    // Ends and joins every worker (waiting for a job in progress to end).
    void joinAll();
    std::shared_ptr<WorkerSignal> signal_;

  private:
    std::vector<std::unique_ptr<CThread>> workers_;  // owner; declared first, destroyed last
    std::vector<CThread*> idleThreads;
    std::vector<CThread*> busyThreads;
};

class CDownloadThreadManager : public CThreadManager {
  public:
    explicit CDownloadThreadManager(std::string outputPath);
    ~CDownloadThreadManager() override;

    // Opens the output file (kept as it is when it exists, created empty
    // otherwise; never through a symbolic link), then creates `count`
    // download workers. Returns 0 without workers when the file cannot be opened.
    int createThreads(int count) override;

  private:
    std::string outputPath_;
    platform::UniqueFd outputFile_;
    std::mutex writeLock_;  // all workers of this download write under it
};
