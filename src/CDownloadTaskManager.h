// Download tasks: CTaskManager keeps byte-range tasks in three lists and hands
// them out one at a time; CDownloadTaskManager adds what a file download
// needs: the length probe, cutting the length into 1 MiB tasks, the
// task-info file beside the partial download, and the progress sums.
//
// Threads: the lists are used only by the downloader's control thread.
// Workers write only the task they hold (its atomics).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "src/DownloadErrorCode.h"
#include "src/DownloadTask.h"

class CTaskManager {
  public:
    CTaskManager() = default;
    virtual ~CTaskManager() = default;
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // Takes the last waiting task (last in, first out), marks it dispatched
    // and files it as dispatched. Null when nothing waits.
    virtual DownloadTask* getTask();
    // Append to the waiting / dispatched list; a null task is refused (0), else 1.
    virtual int addWaitingTask(DownloadTask* task);
    virtual int addDispatchedTask(DownloadTask* task);

    // Takes ownership of `task` and files it: finished tasks as dispatched,
    // all others as waiting. A null task is refused (0), else 1.
    int addTask(std::unique_ptr<DownloadTask> task);

    bool hasWaitingTask() const { return !waitingTasks.empty(); }
    // Something waits, or some handed-out task is not finished.
    bool hasUnfinishedTask() const;
    // Moves every handed-out task that is neither finished nor dispatched
    // (that is, tried) back to the waiting list, in list order.
    void requeueTasks();
    // Every task is finished (true when there are none).
    bool allTasksFinished() const;
    // Deletes all tasks; TasksCount 0.
    void clearTasks();

    int32_t TasksCount = 0;
    size_t taskListSize() const { return allTasks.size(); }
    const std::vector<std::unique_ptr<DownloadTask>>& tasks() const { return allTasks; }

  protected:
    std::vector<std::unique_ptr<DownloadTask>> allTasks;  // owner, in creation or file order
    std::vector<DownloadTask*> dispatchedTasks;
    std::vector<DownloadTask*> waitingTasks;
};

class CDownloadTaskManager : public CTaskManager {
  public:
    static constexpr int64_t kTaskSize = 1048576;
    static constexpr int kMaxRedirects = 10;
    // Task ids are 32-bit: no length may need more tasks than that.
    static constexpr int64_t kMaxTasks = INT32_MAX;
    // A known file size times this is the most a server may announce.
    static constexpr int64_t kExpectedSizeFactor = 16;

    // `clock` (pauses between probe attempts) must outlive the manager.
    CDownloadTaskManager(std::string remoteUrl, std::string localPath, std::string taskInfoPath,
                         platform::Clock& clock = platform::systemClock());

    // Probes the length and cuts it into tasks: ecSuccess, or
    // ecNoContentLength (logged) when the server gives no length. An
    // existing output file longer than the length is cut to it, so a file
    // that shrank since an earlier run keeps no stale tail.
    errorcode generateDownloadTask(bool contentDelivery);
    // Resumes from a task-info file that passes checkTaskInfo, else logs
    // " taskinfo file error", drops it and generates fresh tasks.
    errorcode loadDownloadTask(bool contentDelivery);

    // The file's length from a header-only request to remoteUrl, following up
    // to kMaxRedirects Location headers (remoteUrl becomes the last target;
    // only http and https targets). Each address is asked again after a
    // failure that may pass (CLibcurlTool::requestHeadersWithRetry). 0 when
    // there is no usable length: the answer is not a success (the length of
    // an error page), or the length is above lengthCeiling() (logged).
    int64_t getContentLength();
    // The file length that the header text of one answer announces: the
    // total of its Content-Range, else its Content-Length; 0 when the status
    // is not 2xx or neither gives a number. No ceiling is applied.
    static int64_t lengthFromHeaders(const std::string& headers);
    // `location` resolved against `base`; empty unless it is http or https.
    static std::string redirectTarget(const std::string& base, const std::string& location);

    // The file size the product configuration announces; 0 (the default)
    // when unknown. Set before the tasks are loaded or generated.
    void setExpectedFileSize(int64_t bytes) { expectedFileSize_ = bytes; }
    // The largest length accepted from a server: expected size x
    // kExpectedSizeFactor when known, never more than the file system of the
    // output file holds, nor than kMaxTasks tasks.
    int64_t lengthCeiling() const;

    // Reads the task-info file into tasks (see the .cpp for the tolerated forms).
    void readTaskInfo();
    // 1 when the tasks match the server's current length and tile the file,
    // 2 when the length differs, 3 when the ranges do not tile it.
    int checkTaskInfo();
    // The tiling part of checkTaskInfo, against ContentLength as loaded:
    // ecSuccess when the tasks cover 0..ContentLength in order, each starting
    // at its TaskId's MiB, else ecTasksMismatch.
    int checkTaskRanges() const;
    // Writes the task-info file (temporary file renamed over the old one).
    // Returns false (logged) when it cannot be written.
    bool saveTaskInfo();
    // Drops all tasks; DownloadTime and ContentLength 0.
    void resetTaskInfo();

    // The bytes the tasks hold: the sum of each task's DownloadedPos -
    // StartPos, at most its range. A complete download holds its length.
    int64_t downloadedBytes() const;
    int64_t totalRequestTimes() const;
    int64_t addDownloadTime(int32_t milliseconds);

    // "5M512K100B" style: whole G, M, K and B units.
    static std::string formatSizeParts(int64_t bytes);
    // "5.5M" style: the first unit with two truncated decimals of the next.
    static std::string formatSize(int64_t bytes);

    // The task-info document for the current state (pretty-printed XML).
    std::string taskInfoText() const;

    std::string taskInfoPath;
    std::string remoteUrl;
    std::string localPath;
    int64_t ContentLength = 0;
    int64_t DownloadTime = 0;

  private:
    void cutOutputFile(int64_t length) const;

    platform::Clock& clock_;
    int64_t expectedFileSize_ = 0;
};
