// The task-info file beside a partial download (CDownloadTaskManager::
// readTaskInfo). The file lives in the user's folder and outlives crashes and
// other versions, so any bytes may be found there. Every loaded task must be
// safe to resume; tasks that pass the tiling check must lie inside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "src/CDownloadTaskManager.h"

namespace {

std::string scratchPath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/copperleaf-taskinfo-fuzz-" +
           std::to_string(::getpid()) + ".xml";
}

const std::string& infoPath() {
    static const std::string path = scratchPath();
    return path;
}

// A plain write: the atomic replacement the installer uses syncs the disk,
// far too slow for every input.
bool writeInfoFile(const std::string& text) {
    std::ofstream file(infoPath(), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

void checkLoadedTask(const DownloadTask& task) {
    // Resuming writes from DownloadedPos up to limit(): never before the range.
    FUZZ_CHECK(task.DownloadedPos >= task.StartPos);
    FUZZ_CHECK(task.DownloadedPos <= task.limit() || task.limit() < task.StartPos);
    FUZZ_CHECK(task.RequestTimes == 0);
    FUZZ_CHECK(task.TaskStatus != kTaskFinished || task.complete());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!writeInfoFile(text))
        return 0;
    CDownloadTaskManager tasks("http://127.0.0.1:9/f.bin", "/nonexistent/f.bin", infoPath());
    tasks.readTaskInfo();
    for (const auto& task : tasks.tasks())
        checkLoadedTask(*task);
    if (tasks.checkTaskRanges() == ecSuccess) {
        // What a resumed download relies on: tasks inside the file, in order.
        int64_t expected = 0;
        for (const auto& task : tasks.tasks()) {
            FUZZ_CHECK(task->StartPos == expected);
            FUZZ_CHECK(task->limit() <= tasks.ContentLength);
            expected = task->EndPos + 1;
        }
        const int64_t done = tasks.downloadedBytes();
        FUZZ_CHECK(done >= 0 && done <= tasks.ContentLength + 1);
        while (DownloadTask* task = tasks.getTask())
            FUZZ_CHECK(task->TaskStatus == kTaskDispatched);
    }
    // What the next save writes must read back to the same tasks.
    FUZZ_CHECK(writeInfoFile(tasks.taskInfoText()));
    CDownloadTaskManager again("http://127.0.0.1:9/f.bin", "/nonexistent/f.bin", infoPath());
    again.readTaskInfo();
    FUZZ_CHECK(again.tasks().size() == tasks.tasks().size());
    ::unlink(infoPath().c_str());
    return 0;
}
