/*
 * Runs download workers: each CThread parks its own std::thread until assign() hands it a task,
 * then calls the virtual run(), marks itself kIdle again and notifies the WorkerSignal shared with
 * its manager. CDownloadThread's run makes one ranged request per attempt through a CLibcurlTool,
 * writing into the descriptor and lock its manager lends it. CThreadManager owns the workers and
 * moves raw pointers between its idle and busy lists: assignTask moves a worker from idle to busy,
 * and reclaimThreads moves back those whose state returned to kIdle.
 */
#include "src/CDownloadThread.h"

#include "platform/Files.h"
#include "src/support/Logging.h"

// ---- WorkerSignal ----

void WorkerSignal::notify() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the lock so a waiter that has just checked pending_ either sees it or is
        // already asleep when notify_all runs.
        pending_ = true;
    }
    changed_.notify_all();
}

void WorkerSignal::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, timeout, [this] { return pending_; });
    // Cleared whether the wait was notified or timed out, so several notify() calls before one
    // wait count as a single wake-up.
    pending_ = false;
}

// ---- CThread ----

CThread::CThread(std::shared_ptr<WorkerSignal> signal) : signal_(std::move(signal)) {}

CThread::~CThread() {
    endAndJoin();
}

void CThread::endAndJoin() {
    // A worker inside run() sees quit_ only after run returns, so this waits for the current
    // attempt; only its failed-attempt pause is cut short. A second call finds the thread no
    // longer joinable.
    quit_ = true;
    wake();
    if (handle_.joinable())
        handle_.join();
}

int CThread::start() {
    handle_ = std::thread([this] { loop(); });
    return 1;
}

int CThread::assign(DownloadTask* job) {
    task = job;
    // Stored on the caller's thread before the wake, so a reclaimThreads right after assign never
    // sees this worker as idle.
    state_ = kAssigned;
    wake();
    return 1;
}

void CThread::endLoop() {
    state_ = kEnd;
    wake();
}

void CThread::pauseUnlessEnding(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> guard(wakeLock_);
    // The predicate checks only quit_: an assign wake during the pause does not end it, and woken_
    // is left for the loop.
    wakeEvent_.wait_for(guard, pause, [this] { return quit_.load(); });
}

void CThread::wake() {
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        woken_ = true;
    }
    wakeEvent_.notify_one();
}

void CThread::loop() {
    for (;;) {
        if (quit_)
            return;
        int s = state_.load();
        if (s == kEnd)
            return;
        if (s == kIdle) {
            std::unique_lock<std::mutex> guard(wakeLock_);
            wakeEvent_.wait(guard, [this] { return woken_ || quit_; });
            woken_ = false;
            continue;
        }
        run();
        // kIdle is stored before the signal, so the control thread woken by it finds this worker
        // idle in reclaimThreads.
        state_ = kIdle;
        if (signal_)
            signal_->notify();
    }
}

// ---- CDownloadThread ----

CDownloadThread::CDownloadThread(std::shared_ptr<WorkerSignal> signal, int outputFd,
                                 std::mutex& writeLock)
    : CThread(std::move(signal)), outputFile_(outputFd), writeLock_(writeLock) {}

// The worker's loop uses tool_: it must end before the members go.
CDownloadThread::~CDownloadThread() {
    endAndJoin();
}

int CDownloadThread::run() {
    if (task->complete()) {
        task->TaskStatus = kTaskFinished;
        return 1;
    }
    if (!tool_)
        tool_ = std::make_unique<CLibcurlTool>();
    const int64_t before = task->DownloadedPos.load();
    tool_->httpDownloadContent(task->RemotePath, task->DownloadedPos, task->EndPos, *task,
                               outputFile_, writeLock_);
    task->RequestTimes += 1;
    if (task->DownloadedPos.load() == before)
        pauseUnlessEnding(kFailedAttemptPause);
    task->TaskStatus = kTaskTried;
    return 1;
}

// ---- CThreadManager ----

CThreadManager::CThreadManager() : signal_(std::make_shared<WorkerSignal>()) {}

CThreadManager::~CThreadManager() {
    joinAll();
}

void CThreadManager::adopt(std::unique_ptr<CThread> worker) {
    worker->start();
    idleThreads.push_back(worker.get());
    workers_.push_back(std::move(worker));
}

void CThreadManager::joinAll() {
    for (auto& worker : workers_)
        worker->endAndJoin();
    idleThreads.clear();
    busyThreads.clear();
    workers_.clear();
}

int CThreadManager::createThreads(int count) {
    for (int i = 0; i < count; ++i)
        adopt(std::make_unique<CThread>(signal_));
    return count;
}

int CThreadManager::assignTask(DownloadTask* job) {
    if (idleThreads.empty())
        return 0;
    CThread* worker = idleThreads.back();
    idleThreads.pop_back();
    worker->assign(job);
    busyThreads.push_back(worker);
    return 1;
}

void CThreadManager::reclaimThreads() {
    std::vector<CThread*> stillBusy;
    for (CThread* worker : busyThreads) {
        if (worker->state() == CThread::kIdle)
            idleThreads.push_back(worker);
        else
            stillBusy.push_back(worker);
    }
    busyThreads.swap(stillBusy);
}

void CThreadManager::stopThreads() {
    for (CThread* worker : idleThreads)
        worker->endLoop();
}

// ---- CDownloadThreadManager ----

CDownloadThreadManager::CDownloadThreadManager(std::string outputPath)
    : outputPath_(std::move(outputPath)) {}

CDownloadThreadManager::~CDownloadThreadManager() {
    // The base destructor would join only after outputFile_ and writeLock_ were destroyed; its own
    // joinAll then finds no workers left.
    joinAll();  // before the output file closes
}

int CDownloadThreadManager::createThreads(int count) {
    outputFile_ = platform::openForWriting(outputPath_, platform::WriteMode::KeepContents, 0644);
    if (!outputFile_) {
        LOG(INFO) << " [Error]: cannot open the output file " << outputPath_;
        return 0;
    }
    for (int i = 0; i < count; ++i)
        adopt(std::make_unique<CDownloadThread>(signal_, outputFile_.get(), writeLock_));
    return count;
}
