/*
 * Keeps the byte-range tasks of one file download and the task-info XML file that lets a later run
 * resume it. CTaskManager owns every task in allTasks and moves plain pointers to them between a
 * waiting list and a dispatched list; those pointers are valid only while allTasks holds the
 * tasks, which is why clearTasks empties all three lists together. CDownloadTaskManager probes the
 * remote length through header requests and redirects, then either rebuilds tasks from the
 * task-info file or cuts the length into fresh 1 MiB tasks. The file is read back only when it
 * matches the server's current length and its ranges tile the file. Progress helpers sum the bytes
 * held and format sizes for display.
 */
#include "src/CDownloadTaskManager.h"

#include <curl/curl.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/FileLength.h"
#include "platform/FileSystemCapacity.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "src/CLibcurlTool.h"
#include "src/support/Logging.h"

// ---- CTaskManager ----

DownloadTask* CTaskManager::getTask() {
    if (waitingTasks.empty())
        return nullptr;
    // Taking from the back makes the waiting list a stack: after generateDownloadTask files tasks
    // 1..n in order, task n is handed out first.
    DownloadTask* task = waitingTasks.back();
    waitingTasks.pop_back();
    task->TaskStatus = kTaskDispatched;
    dispatchedTasks.push_back(task);
    return task;
}

int CTaskManager::addWaitingTask(DownloadTask* task) {
    if (!task)
        return 0;
    waitingTasks.push_back(task);
    return 1;
}

int CTaskManager::addDispatchedTask(DownloadTask* task) {
    if (!task)
        return 0;
    dispatchedTasks.push_back(task);
    return 1;
}

int CTaskManager::addTask(std::unique_ptr<DownloadTask> task) {
    if (!task)
        return 0;
    DownloadTask* raw = task.get();
    allTasks.push_back(std::move(task));
    // Finished tasks go straight to the dispatched list, so hasUnfinishedTask skips them and
    // getTask never hands them out again.
    if (raw->TaskStatus == kTaskFinished)
        addDispatchedTask(raw);
    else
        addWaitingTask(raw);
    return 1;
}

bool CTaskManager::hasUnfinishedTask() const {
    if (!waitingTasks.empty())
        return true;
    return std::any_of(dispatchedTasks.begin(), dispatchedTasks.end(),
                       [](const DownloadTask* t) { return t->TaskStatus != kTaskFinished; });
}

void CTaskManager::requeueTasks() {
    // A dispatched task whose status is no longer kTaskDispatched has been changed by its worker;
    // if it is not finished, it must be tried again.
    auto tried = [](const DownloadTask* t) {
        int32_t s = t->TaskStatus;
        return s != kTaskFinished && s != kTaskDispatched;
    };
    std::vector<DownloadTask*> keep;
    keep.reserve(dispatchedTasks.size());
    for (DownloadTask* t : dispatchedTasks) {
        if (tried(t))
            waitingTasks.push_back(t);
        else
            keep.push_back(t);
    }
    // Swapping in the kept tasks drops the requeued ones from the dispatched list, so no task sits
    // in both lists.
    dispatchedTasks.swap(keep);
}

bool CTaskManager::allTasksFinished() const {
    return std::all_of(allTasks.begin(), allTasks.end(),
                       [](const auto& t) { return t->TaskStatus == kTaskFinished; });
}

void CTaskManager::clearTasks() {
    waitingTasks.clear();
    dispatchedTasks.clear();
    allTasks.clear();
    TasksCount = 0;
}

// ---- CDownloadTaskManager ----

namespace {

// The status code of the response whose headers these are, 0 when unreadable.
long statusCode(const std::string& headers) {
    // Only the first line is read: "HTTP/1.1 206 Partial Content" gives 206, because strtol starts
    // right after the first space.
    auto space = headers.find(' ');
    if (headers.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
        return 0;
    return std::strtol(headers.c_str() + space + 1, nullptr, 10);
}

// Leading decimal digits of `text` (after blanks); 0 when there are none.
int64_t leadingNumber(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[at])))
        return 0;
    return std::strtoll(text.c_str() + at, nullptr, 10);
}

// `location` resolved against `base`; empty unless the result is http or https.
std::string resolveRedirect(const std::string& base, const std::string& location) {
    std::string result;
    CURLU* url = curl_url();
    char* text = nullptr;
    char* scheme = nullptr;
    // Setting a second URL on a handle that already holds one resolves it as a reference against
    // the first, so relative Location values work. The chain stops at the first failing step and
    // leaves result empty.
    if (url && curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        std::string s = platform::toLowerAscii(scheme);
        if (s == "http" || s == "https")
            result = text;
    }
    // curl_free and curl_url_cleanup accept null, so this cleanup also runs when a step above
    // failed.
    curl_free(text);
    curl_free(scheme);
    curl_url_cleanup(url);
    return result;
}

int64_t childInt64(const tinyxml2::XMLElement* e, int64_t fallback) {
    int64_t value = fallback;
    e->QueryInt64Text(&value);
    return value;
}

int32_t childInt(const tinyxml2::XMLElement* e, int32_t fallback) {
    int value = fallback;
    e->QueryIntText(&value);
    return value;
}

// A range position from the file, kept between 0 and the longest length a
// download can have, so that no sum over positions can overflow; a file
// with such positions fails the tiling check anyway.
int64_t childPosition(const tinyxml2::XMLElement* e, int64_t fallback) {
    // INT32_MAX tasks of 1048576 bytes is about 2^51, well inside int64_t.
    constexpr int64_t kLongest = CDownloadTaskManager::kMaxTasks * CDownloadTaskManager::kTaskSize;
    return std::clamp<int64_t>(childInt64(e, fallback), 0, kLongest);
}

std::unique_ptr<DownloadTask> readTask(const tinyxml2::XMLElement* taskElement) {
    auto task = std::make_unique<DownloadTask>();
    for (auto* e = taskElement->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string name = e->Name();
        if (name == "StartPos")
            task->StartPos = childPosition(e, task->StartPos);
        else if (name == "EndPos")
            task->EndPos = childPosition(e, task->EndPos);
        else if (name == "DownloadedPos")
            task->DownloadedPos = childInt64(e, task->DownloadedPos);
        else if (name == "RemotePath")
            task->RemotePath = e->GetText() ? e->GetText() : "";
        else if (name == "LocalPath")
            task->LocalPath = e->GetText() ? e->GetText() : "";
        else if (name == "TaskStatus")
            task->TaskStatus = childInt(e, task->TaskStatus);
        else if (name == "TaskId")
            task->TaskId = childInt(e, task->TaskId);
        else if (name == "RequestTimes")
            task->RequestTimes = 0;  // attempts count per run
    }
    return task;
}

// Makes a loaded task's positions safe to resume from. A file written by an
// older version marks a complete non-last task with DownloadedPos == EndPos,
// which cannot be told apart from "one byte short": that byte is fetched
// again. A position outside the range restarts the task.
void normaliseLoadedTask(DownloadTask& task) {
    int64_t pos = task.DownloadedPos;
    // A position outside StartPos..limit() cannot be trusted, so the task starts its range over.
    if (pos < task.StartPos || pos > task.limit())
        task.DownloadedPos = task.StartPos;
    // A task marked finished that complete() rejects becomes kTaskNew, so addTask files it as
    // waiting rather than as done.
    if (task.TaskStatus == kTaskFinished && !task.complete())
        task.TaskStatus = kTaskNew;
}

}  // namespace

CDownloadTaskManager::CDownloadTaskManager(std::string remote, std::string local,
                                           std::string infoPath, platform::Clock& clock)
    : taskInfoPath(std::move(infoPath)),
      remoteUrl(std::move(remote)),
      localPath(std::move(local)),
      clock_(clock) {}

int64_t CDownloadTaskManager::lengthCeiling() const {
    int64_t ceiling = kMaxTasks * kTaskSize;
    // The test divides instead of multiplying, so a large expected size cannot overflow. With an
    // expected size of 100 MiB, the ceiling becomes 1600 MiB; a file system capacity of 1 GiB then
    // lowers it to 1 GiB.
    if (expectedFileSize_ > 0 && expectedFileSize_ <= ceiling / kExpectedSizeFactor)
        ceiling = expectedFileSize_ * kExpectedSizeFactor;
    int64_t capacity = platform::fileSystemCapacity(localPath);
    if (capacity > 0)
        ceiling = std::min(ceiling, capacity);
    return ceiling;
}

int64_t CDownloadTaskManager::lengthFromHeaders(const std::string& headers) {
    int64_t length = 0;
    long status = statusCode(headers);
    // A 3xx, 4xx or 5xx answer keeps length at 0.
    if (status < 200 || status > 299) {
        // An error page's length is not the file's.
    } else if (CLibcurlTool::hasHeader(headers, "content-range")) {
        std::string value = CLibcurlTool::headerValue(headers, "content-range");
        auto slash = value.find('/');
        if (slash != std::string::npos)
            length = leadingNumber(value.substr(slash + 1));
    } else if (CLibcurlTool::hasHeader(headers, "content-length")) {
        length = leadingNumber(CLibcurlTool::headerValue(headers, "content-length"));
    }
    return length;
}

std::string CDownloadTaskManager::redirectTarget(const std::string& base,
                                                 const std::string& location) {
    return resolveRedirect(base, location);
}

int64_t CDownloadTaskManager::getContentLength() {
    std::string headers;
    // Each pass asks the current remoteUrl. redirects counts the hops already followed, so once
    // ten have been followed an eleventh Location gives 0.
    for (int redirects = 0;; ++redirects) {
        CLibcurlTool::requestHeadersWithRetry(remoteUrl, headers, clock_);
        if (!CLibcurlTool::hasHeader(headers, "location"))
            break;
        // Each Location is resolved against the address that returned it, because remoteUrl
        // already holds the previous target.
        std::string target =
            redirectTarget(remoteUrl, CLibcurlTool::headerValue(headers, "location"));
        if (target.empty() || redirects >= kMaxRedirects) {
            LOG(INFO) << " Get Contentlength = " << 0;
            return 0;
        }
        // The tasks generated later copy remoteUrl, so they fetch from the last target and not
        // from the first address.
        remoteUrl = target;
    }
    int64_t length = lengthFromHeaders(headers);
    LOG(INFO) << " Get Contentlength = " << length;
    // A broken or hostile server must not make us cut an absurd length into
    // tasks: one task per MiB would exhaust memory and task ids.
    int64_t ceiling = lengthCeiling();
    if (length > ceiling) {
        LOG(INFO) << " [Error]: Content length " << length << " is above the ceiling " << ceiling;
        return 0;
    }
    return length;
}

void CDownloadTaskManager::cutOutputFile(int64_t length) const {
    int error = platform::cutFileTo(localPath, length);
    if (error != 0)
        LOG(INFO) << " [Error]: cannot cut the output file " << localPath << " to " << length
                  << " bytes, error " << error;
}

errorcode CDownloadTaskManager::generateDownloadTask(bool /*contentDelivery*/) {
    int64_t len = getContentLength();
    if (len == 0) {
        LOG(INFO) << " [Error]: "
                  << "Get ContentLength Fail";
        return ecNoContentLength;
    }
    ContentLength = len;
    // Integer division puts the remainder into the last task. A 2621440-byte file gives two tasks,
    // 0..1048575 and 1048576..2621440; a 500-byte file gives one task, 0..500.
    int64_t count = std::max<int64_t>(len / kTaskSize, 1);
    for (int64_t i = 1; i <= count; ++i) {
        auto task = std::make_unique<DownloadTask>();
        task->TaskId = static_cast<int32_t>(i);
        task->StartPos = (i - 1) * kTaskSize;
        task->DownloadedPos = task->StartPos;
        task->isLast = i == count;
        // The last task's EndPos is the length itself, while every other task ends one byte before
        // the next task starts; checkTaskRanges expects exactly this pattern.
        task->EndPos = task->isLast ? len : i * kTaskSize - 1;
        task->RemotePath = remoteUrl;
        task->LocalPath = localPath;
        addTask(std::move(task));
    }
    // count is at most the ceiling divided by kTaskSize, so it fits in 32 bits.
    TasksCount = static_cast<int32_t>(count);
    cutOutputFile(len);
    return ecSuccess;
}

errorcode CDownloadTaskManager::loadDownloadTask(bool contentDelivery) {
    if (platform::fileExists(taskInfoPath)) {
        readTaskInfo();
        if (checkTaskInfo() == ecSuccess) {
            LOG(INFO) << " Load tasks from file success!";
            return ecSuccess;
        }
        LOG(INFO) << " taskinfo file error";
        // The rejected tasks are dropped before new ones are generated, so the two sets never mix.
        // This path probes the length a second time.
        resetTaskInfo();
    }
    return generateDownloadTask(contentDelivery);
}

// Reads TasksCount, ContentLength, DownloadTime and the Task elements by
// name; other elements are ignored, a value that is not a number leaves the
// field as it was, RequestTimes always starts at 0. An unreadable file gives
// no tasks (and then fails the check).
void CDownloadTaskManager::readTaskInfo() {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(taskInfoPath.c_str()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root)
        return;
    std::vector<std::unique_ptr<DownloadTask>> loaded;
    for (auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string name = e->Name();
        if (name == "TasksCount")
            TasksCount = childInt(e, TasksCount);
        else if (name == "ContentLength")
            ContentLength = childInt64(e, ContentLength);
        else if (name == "DownloadTime")
            DownloadTime = childInt64(e, DownloadTime);
        else if (name == "Task")
            loaded.push_back(readTask(e));
    }
    // The file does not mark the last task: it is the last Task element, and
    // checkTaskInfo then proves the elements tile the file in order.
    if (!loaded.empty())
        loaded.back()->isLast = true;
    for (auto& task : loaded) {
        normaliseLoadedTask(*task);
        addTask(std::move(task));
    }
}

int CDownloadTaskManager::checkTaskInfo() {
    // This probe can move remoteUrl to a redirect target; a length that differs from the saved one
    // means the partial data cannot be reused.
    if (getContentLength() != ContentLength)
        return ecLengthChanged;
    return checkTaskRanges();
}

int CDownloadTaskManager::checkTaskRanges() const {
    // A length no download can have is refused before the sums below could
    // overflow.
    if (ContentLength <= 0 || ContentLength > kMaxTasks * kTaskSize)
        return ecTasksMismatch;
    // expected is where the next range must begin. For 2621440 bytes, task 1 (0..1048575) sets it
    // to 1048576 and task 2 (..2621440) sets it to 2621441, which equals ContentLength + 1. An
    // empty task list leaves it at 0 and fails.
    int64_t expected = 0;
    for (const auto& task : allTasks) {
        // Every range holds at least one byte and ends inside the file: a
        // range that ends before it starts would let the last one end inside
        // an earlier task.
        if (task->StartPos != (static_cast<int64_t>(task->TaskId) - 1) * kTaskSize ||
            task->StartPos != expected || task->EndPos <= task->StartPos ||
            task->EndPos > ContentLength)
            return ecTasksMismatch;
        // EndPos is at most ContentLength, which is bounded above, so this sum cannot overflow.
        expected = task->EndPos + 1;
    }
    return expected == ContentLength + 1 ? ecSuccess : ecTasksMismatch;
}

void CDownloadTaskManager::resetTaskInfo() {
    clearTasks();
    DownloadTime = 0;
    ContentLength = 0;
}

std::string CDownloadTaskManager::taskInfoText() const {
    tinyxml2::XMLDocument doc;
    auto* root = doc.NewElement("TaskInfo");
    doc.InsertEndChild(root);
    // The generic lambda lets SetText choose its overload for each value type. Atomics are passed
    // through load() because SetText takes plain values.
    auto add = [&doc](tinyxml2::XMLElement* parent, const char* name, auto value) {
        auto* e = doc.NewElement(name);
        e->SetText(value);
        parent->InsertEndChild(e);
    };
    add(root, "TasksCount", TasksCount);
    add(root, "ContentLength", ContentLength);
    add(root, "DownloadTime", DownloadTime);
    for (const auto& task : allTasks) {
        auto* t = doc.NewElement("Task");
        root->InsertEndChild(t);
        add(t, "StartPos", task->StartPos);
        add(t, "EndPos", task->EndPos);
        add(t, "DownloadedPos", task->DownloadedPos.load());
        add(t, "RemotePath", task->RemotePath.c_str());
        add(t, "LocalPath", task->LocalPath.c_str());
        add(t, "TaskStatus", task->TaskStatus.load());
        add(t, "TaskId", task->TaskId);
        // RequestTimes is written but readTask sets it to 0 again when the file is loaded.
        add(t, "RequestTimes", task->RequestTimes.load());
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

bool CDownloadTaskManager::saveTaskInfo() {
    // The whole text is built first and then renamed over the old file, so an interruption leaves
    // either the old file or the new one, never a mix.
    if (platform::replaceFileAtomically(taskInfoPath, taskInfoText()))
        return true;
    LOG(INFO) << " [Error]: cannot write the task-info file " << taskInfoPath;
    return false;
}

int64_t CDownloadTaskManager::downloadedBytes() const {
    int64_t sum = 0;
    for (const auto& task : allTasks)
        sum += std::clamp<int64_t>(task->DownloadedPos.load(), task->StartPos, task->limit()) -
               task->StartPos;
    return sum;
}

int64_t CDownloadTaskManager::totalRequestTimes() const {
    int64_t sum = 0;
    for (const auto& task : allTasks)
        sum += task->RequestTimes;
    return sum;
}

int64_t CDownloadTaskManager::addDownloadTime(int32_t milliseconds) {
    // This returns the running total, which readTaskInfo restores on a later run.
    DownloadTime += milliseconds;
    return DownloadTime;
}

std::string CDownloadTaskManager::formatSizeParts(int64_t bytes) {
    struct Unit {
        int64_t size;
        const char* letter;
    };
    static const Unit units[] = {{1073741824, "G"}, {1048576, "M"}, {1024, "K"}};
    std::string text;
    int64_t rest = bytes;
    for (const Unit& u : units) {
        // A unit counts only when rest is strictly greater than its size, so exactly 1024 bytes
        // stays "1024B". Example: 5767268 bytes gives "5M", then "512K", then "100B".
        if (rest > u.size) {
            text += std::to_string(rest / u.size) + u.letter;
            rest %= u.size;
        }
    }
    if (rest > 0)
        text += std::to_string(rest) + "B";
    return text;
}

namespace {
// The number written just before `letter` in `parts`, or -1 when absent.
int64_t unitNumber(const std::string& parts, char letter) {
    auto at = parts.find(letter);
    if (at == std::string::npos)
        return -1;
    auto begin = at;
    // The scan walks back over the digits just before the letter: in "5M512K", 'K' gives 512.
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(parts[begin - 1])))
        --begin;
    return std::strtoll(parts.substr(begin, at - begin).c_str(), nullptr, 10);
}
}  // namespace

std::string CDownloadTaskManager::formatSize(int64_t bytes) {
    std::string parts = formatSizeParts(bytes);
    static const char letters[] = {'G', 'M', 'K', 'B'};
    for (size_t i = 0; i < 4; ++i) {
        int64_t whole = unitNumber(parts, letters[i]);
        if (whole < 0)
            continue;
        // A missing next unit counts as 0, so "5M100B" gives "5M". For "5M512K100B", 512/1024
        // gives 0.5, and %g prints "5.5M" because it drops trailing zeros.
        int64_t next = i + 1 < 4 ? std::max<int64_t>(unitNumber(parts, letters[i + 1]), 0) : 0;
        double fraction = std::floor(static_cast<double>(next) / 1024.0 * 100.0) / 100.0;
        char text[64];
        std::snprintf(text, sizeof text, "%g%c", static_cast<double>(whole) + fraction, letters[i]);
        return text;
    }
    // This is reached only when the parts text is empty, that is, when bytes is 0 or negative.
    return "0.00B";
}
