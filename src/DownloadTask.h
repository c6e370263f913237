// One byte-range task of a download.
//
// Positions: the task covers StartPos..EndPos inclusive, except the last task
// of a file, whose EndPos is the file length (one past its last byte).
// DownloadedPos is always the exact position of the next byte to write, so a
// task is complete only when every byte of its range is in the file:
// DownloadedPos == limit() (EndPos + 1, or EndPos for the last task). This
// keeps a task that stopped one byte short from ever counting as finished.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Task states.
enum TaskStatusValue : int32_t {
    kTaskNew = 0,
    kTaskFinished = 1,
    kTaskTried = 2,       // an attempt ended; the task may still be incomplete
    kTaskDispatched = 3,  // a worker holds it
};

struct DownloadTask {
    // Written by the worker that holds the task, read by the control thread.
    std::atomic<int32_t> TaskStatus{kTaskNew};
    int32_t TaskId = 0;  // 1-based; range n starts at (n - 1) MiB
    std::string RemotePath;
    std::string LocalPath;
    int64_t StartPos = 0;
    int64_t EndPos = 0;
    std::atomic<int64_t> DownloadedPos{0};
    std::atomic<int32_t> RequestTimes{0};
    bool isLast = false;  // the file's last task: EndPos is the file length

    // One past the last byte of the range.
    int64_t limit() const { return isLast ? EndPos : EndPos + 1; }
    bool complete() const { return DownloadedPos.load() >= limit(); }
};
