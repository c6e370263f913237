/*
 * Runs the downloader's control loop on its own thread: downloaderThread re-reads state_ on each
 * turn, waiting in short steps while kNotStarted, calling runningPass while kRunning and
 * stoppingPass while kStopping until it reports the end. start and stop only set state_ and
 * publish; runningPass sets kStopping itself once no task is unfinished and no worker is busy.
 * Each pass reclaims finished workers, requeues tried tasks, refreshes the DownloadInfo snapshot
 * under infoLock_ and waits briefly on the worker signal.
 */
#include "src/CDownloader.h"

#include <cmath>

#include "src/support/Logging.h"

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr uint32_t kWindDownMs = 100;
}  // namespace

double percentOf(int64_t bytes, int64_t length) {
    if (length <= 0)
        return 0;
    // Example: 1 byte of 3 gives 3333.33, floored to 3333, then 33.33.
    return std::floor(static_cast<double>(bytes) / static_cast<double>(length) * 10000) / 100;
}

bool SaveCadence::due(double percent) {
    // With saves_ at 0 any percent above 0 saves; at 35 % the looks return true while saves_ is 0
    // to 3 and false from 4 on. At 100 % the tenth save is the last.
    if (percent / 10 <= saves_)
        return false;
    ++saves_;
    return true;
}

CDownloader::CDownloader(std::string url, std::string localPath, std::string taskInfoPath,
                         int threadCount, platform::Clock& clock)
    : url_(std::move(url)),
      localPath_(std::move(localPath)),
      taskInfoPath_(std::move(taskInfoPath)),
      threadCount_(threadCount),
      clock_(clock),
      taskManager_(url_, localPath_, taskInfoPath_, clock),
      threadManager_(localPath_) {
    info_.tick = clock_.tickCount();
    controlThread_ = std::thread([this] { downloaderThread(); });
}

CDownloader::~CDownloader() {
    if (controlThread_.joinable()) {
        // stop() turns the thread toward stoppingPass, which waits for busy workers to end their
        // attempts before it returns.
        stop();
        controlThread_.join();
    }
}

errorcode CDownloader::downloadInit(bool contentDelivery) {
    if (threadManager_.createThreads(threadCount_) == 0)
        return ecThreadsFailed;
    errorcode r = taskManager_.loadDownloadTask(contentDelivery);
    contentLength_ = taskManager_.ContentLength;
    taskCount_ = static_cast<int64_t>(taskManager_.taskListSize());
    if (r == ecSuccess) {
        running_ = false;
        return ecSuccess;
    }
    LOG(INFO) << " [Error]: "
              << "error to loadDownloadTask";
    return r;
}

int CDownloader::start() {
    state_ = kRunning;
    publish();
    return 1;
}

int CDownloader::stop() {
    state_ = kStopping;
    publish();
    return 1;
}

void CDownloader::publish() {
    { std::lock_guard<std::mutex> guard(infoLock_); }
    infoChanged_.notify_all();
}

DownloadInfo CDownloader::info() const {
    std::lock_guard<std::mutex> guard(infoLock_);
    return info_;
}

void CDownloader::waitUntilStopped() {
    if (controlThread_.joinable())
        controlThread_.join();
}

void CDownloader::waitForStateChange(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(infoLock_);
    int state = state_;
    infoChanged_.wait_for(guard, timeout, [&] { return state_.load() != state; });
}

int CDownloader::updateDownloadInfo() {
    {
        std::lock_guard<std::mutex> guard(infoLock_);
        platform::Tick tick = clock_.tickCount();
        // An unmoved clock returns early, which also keeps elapsed above 0 for the division below.
        if (tick == info_.tick)
            return 1;
        DownloadInfo next;
        next.tick = tick;
        next.bytes = taskManager_.downloadedBytes();
        uint32_t elapsed = platform::tickDiff(tick, info_.tick);
        next.downloadTime = taskManager_.addDownloadTime(static_cast<int32_t>(elapsed));
        // Example: 500000 new bytes over 250 ms give 2000000 bytes per second.
        int64_t perSecond = (next.bytes - info_.bytes) * 1000 / static_cast<int64_t>(elapsed);
        next.speed = CDownloadTaskManager::formatSize(perSecond) + "/S";
        next.percent = percentOf(next.bytes, taskManager_.ContentLength);
        next.averageSpeed = CDownloadTaskManager::formatSize(next.averageBytesPerSecond()) + "/S";
        next.requestTimes = static_cast<int32_t>(taskManager_.totalRequestTimes());
        info_ = std::move(next);
    }
    infoChanged_.notify_all();
    return 1;
}

void CDownloader::saveTaskInfo() {
    std::lock_guard<std::mutex> guard(infoLock_);
    if (taskManager_.saveTaskInfo())
        ++taskInfoSaves_;
}

bool CDownloader::complete() const {
    return taskManager_.taskListSize() > 0 && taskManager_.allTasksFinished();
}

// Returns true when the thread should end.
bool CDownloader::stoppingPass() {
    if (threadManager_.hasBusyThread()) {
        threadManager_.reclaimThreads();
        // While stopping, tried tasks are still put back in line and the statistics kept current
        // until the last busy worker ends its attempt.
        taskManager_.requeueTasks();
        updateDownloadInfo();
        if (threadManager_.hasBusyThread())
            threadManager_.waitForWorker(kPollInterval);
        return false;
    }
    if (!taskManager_.allTasksFinished()) {
        LOG(INFO) << " Stopping Download,"
                  << "Mission Failed";
        saveTaskInfo();
    }
    threadManager_.stopThreads();
    updateDownloadInfo();
    LOG(INFO) << " Stopping Download,"
              << "Update DownloadInfo";
    saveTaskInfo();
    LOG(INFO) << " Download Stopped！";
    return true;
}

void CDownloader::runningPass() {
    if (saveCadence_.due(info().percent))
        saveTaskInfo();
    if (taskManager_.hasUnfinishedTask() || threadManager_.hasBusyThread()) {
        running_ = true;
        threadManager_.reclaimThreads();
        taskManager_.requeueTasks();
        updateDownloadInfo();
        // Assigns until waiting tasks or idle workers run out; a task is taken only when an idle
        // worker will receive it.
        while (taskManager_.hasWaitingTask() && threadManager_.hasIdleThread())
            threadManager_.assignTask(taskManager_.getTask());
        threadManager_.waitForWorker(kPollInterval);
        return;
    }
    // No unfinished task and no busy worker: the control thread starts the wind-down itself and
    // sleeps kWindDownMs before the stopping pass.
    state_ = kStopping;
    publish();
    clock_.sleepMs(kWindDownMs);
    LOG(INFO) << " Download will stop";
}

void CDownloader::downloaderThread() {
    for (;;) {
        int s = state_;
        if (s == kStopping) {
            if (stoppingPass())
                break;
        } else if (s == kNotStarted) {
            std::unique_lock<std::mutex> guard(infoLock_);
            infoChanged_.wait_for(guard, kPollInterval,
                                  [this] { return state_.load() != kNotStarted; });
        } else {
            runningPass();
        }
    }
    publish();
}
