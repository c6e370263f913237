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
    // The bytes in the output file (CDownloadTaskManager::downloadedBytes):
    // a complete download reads its length, one a byte short one less.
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

// When a running download saves its task-info file: at a look where the
// percentage stands above the next multiple of ten (0, 10, 20, ...), one save
// for that multiple. Each look makes at most one save, so a jump from 0 to
// 35 % is caught up over four successive looks.
class SaveCadence {
  public:
    // True when this look at `percent` calls for a save.
    bool due(double percent);
    // The saves called for so far.
    int saves() const { return saves_; }

  private:
    int saves_ = 0;
};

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
    // Every task holds all its bytes, so the output file is whole (true only
    // with tasks). Meaningful after waitUntilStopped().
    bool complete() const;
    // Task-info files written so far by this downloader.
    int taskInfoSaves() const { return taskInfoSaves_.load(); }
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
    void runningPass();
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
    std::atomic<int> taskInfoSaves_{0};
    SaveCadence saveCadence_;  // the control thread's

    mutable std::mutex infoLock_;  // guards info_, the task manager's DownloadTime and saving
    std::condition_variable infoChanged_;
    DownloadInfo info_;

    CDownloadTaskManager taskManager_;
    CDownloadThreadManager threadManager_;
    std::thread controlThread_;  // last: starts after everything above exists
};
