// The downloader: one file from one address into one local file, in parallel
// 1 MiB byte ranges, resumable through the task-info file. Its control thread
// hands tasks to idle workers, puts tried tasks back in line, keeps the
// statistics and the task-info file up to date and winds the download down
// when no work is left or the owner calls stop().
//
// Use: construct (the control thread starts, idle), downloadInit, start,
// watch info()/state(), stop() to give up, waitUntilStopped(). The destructor
// stops and joins the control thread if the owner did not.
// Threads: the owner's thread calls the public operations; info() returns a
// consistent copy at any time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "src/CDownloadTaskManager.h"
#include "src/CDownloadThread.h"
#include "src/DownloadErrorCode.h"

// A statistics snapshot of a download.
struct DownloadInfo {
    platform::Tick tick = 0;  // clock reading when the snapshot was taken
    // downloadedBytes(): one more than the bytes on disk for every task in
    // progress and for the last task; a complete download reads length + 1.
    int64_t bytes = 0;
    std::string speed = "0.0B/S";  // between the last two snapshots
    double percent = 0;            // bytes / ContentLength, truncated to two decimals
    int64_t downloadTime = 0;      // ms, accumulated over every run on this file
    std::string averageSpeed = "0.0B/S";
    int32_t requestTimes = 0;

    // 0 when downloadTime is 0, else (bytes / downloadTime) * 1000 (integer division).
    int64_t averageBytesPerSecond() const {
        return downloadTime == 0 ? 0 : (bytes / downloadTime) * 1000;
    }
};

// `bytes` as a percentage of `length`, truncated to two decimals; 0 for no length.
double percentOf(int64_t bytes, int64_t length);

class CDownloader {
  public:
    enum State : int { kStopping = 0, kRunning = 1, kNotStarted = 2 };

    // Starts the control thread at once (idle until start()). `clock` must
    // outlive the downloader.
    CDownloader(std::string url, std::string localPath, std::string taskInfoPath, int threadCount,
                platform::Clock& clock = platform::systemClock());
    ~CDownloader();
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    // Creates the workers (ecThreadsFailed when the output file cannot be
    // opened) and loads or generates the tasks (ecSuccess, or the task
    // manager's failure, logged " [Error]: error to loadDownloadTask").
    errorcode downloadInit(bool contentDelivery);
    // The file size the product configuration announces (0 = unknown); a
    // server's length above 16 times it is refused. Call before downloadInit.
    void setExpectedFileSize(int64_t bytes) { taskManager_.setExpectedFileSize(bytes); }
    int start();
    int stop();
    // Takes a new snapshot (only when the clock has moved). Returns 1.
    int updateDownloadInfo();

    DownloadInfo info() const;
    int state() const { return state_.load(); }
    // The control thread found work to do while running.
    bool running() const { return running_.load(); }
    int64_t contentLength() const { return contentLength_.load(); }
    int64_t taskCount() const { return taskCount_.load(); }

    // Joins the control thread (after stop() or its own decision to stop).
    void waitUntilStopped();
    // Waits until the state changes (start, stop, or the control thread's
    // own decision to stop), at most `timeout`.
    void waitForStateChange(std::chrono::milliseconds timeout);

    // For tests and the owner's diagnostics; use only after waitUntilStopped()
    // or before start().
    CDownloadTaskManager& taskManager() { return taskManager_; }

  private:
    void downloaderThread();
    bool stoppingPass();
    void runningPass(double& saves);
    void saveTaskInfo();
    void publish();

    std::string url_;
    std::string localPath_;
    std::string taskInfoPath_;
    int threadCount_;
    platform::Clock& clock_;
    std::atomic<int> state_{kNotStarted};
    std::atomic<bool> running_{false};
    std::atomic<int64_t> contentLength_{0};
    std::atomic<int64_t> taskCount_{0};

    mutable std::mutex infoLock_;  // guards info_, the task manager's DownloadTime and saving
    std::condition_variable infoChanged_;
    DownloadInfo info_;

    CDownloadTaskManager taskManager_;
    CDownloadThreadManager threadManager_;
    std::thread controlThread_;  // last: starts after everything above exists
};
