/*
 * Wraps one libcurl easy handle per CLibcurlTool for two kinds of request. httpDownloadContent
 * asks for a byte range and streams the answer through rangeHeaderFunc and downloadFunc into a
 * RangeWrite, which gathers kept bytes in the tool's pending_ buffer and writes them at the task's
 * DownloadedPos under the download's shared write lock. requestText and its wrappers collect a
 * bounded text answer, and requestHeadersWithRetry repeats a header request on transient failures
 * with pauses between attempts. The static helpers parse status lines, Content-Range and header
 * values, and turn failure codes into logged messages.
 */
#include "src/CLibcurlTool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Text.h"
#include "platform/WriteAt.h"
#include "src/DownloadTask.h"
#include "src/support/Logging.h"
#include "weblog/CurlGlobal.h"

namespace {

constexpr const char* kUserAgent =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";
// Per range attempt the whole transfer may take at most 10 s and connecting 3 s; bytes kept before
// a timeout still count.
constexpr long kRangeTimeoutSeconds = 10;
constexpr long kRangeConnectTimeoutSeconds = 3;
// Atomic because setRequestTimeoutForTests may change it while other threads read it in
// requestText.
std::atomic<long> requestTimeoutSeconds{CLibcurlTool::kRequestTimeoutSeconds};
// Also passed as CURLOPT_BUFFERSIZE; pending_ reserves one write chunk plus this much, 512 KiB +
// 256 KiB.
constexpr long kReceiveBufferBytes = 256 * 1024;
constexpr size_t kWriteChunkBytes = 512 * 1024;
// Received bytes wait at most this long before they are written and counted.
constexpr auto kWriteDelay = std::chrono::milliseconds(50);

// What a range download knows about the response it is receiving. Received
// bytes are gathered in `pending` and written in large pieces: fewer writes
// contend less for the output file. Only written bytes count in DownloadedPos.
struct RangeWrite {
    DownloadTask* task = nullptr;
    int fd = -1;
    std::mutex* writeLock = nullptr;       // shared by all workers of the download
    std::vector<char>* pending = nullptr;  // bytes for DownloadedPos onwards, not yet written
    CLibcurlTool::RangeAnswerHead head;    // what the answer whose body arrives said
    // Reset to -1 by every status line the header callback sees, so each answer gets its own start
    // position.
    int64_t bodyPos = -1;  // file position of the next body byte, -1 = not yet known
    std::chrono::steady_clock::time_point lastFlush = std::chrono::steady_clock::now();

    // Large enough to write, or held long enough that progress must show.
    bool flushDue() const {
        // Checked only when data arrives, so bytes held during a stall wait for the next delivery
        // or the end of the transfer.
        return pending->size() >= kWriteChunkBytes ||
               std::chrono::steady_clock::now() - lastFlush >= kWriteDelay;
    }

    // File position of the next byte to keep.
    int64_t keepPos() const {
        // Example: DownloadedPos 1000 and 300 pending bytes give 1300.
        return task->DownloadedPos.load() + static_cast<int64_t>(pending->size());
    }
};

int64_t parseRangeStart(const std::string& value) {
    // "bytes a-b/len"
    auto at = value.find_first_of("0123456789");
    // Example: "bytes 1048576-2097151/5000000" gives 1048576; a value not starting with "bytes"
    // gives -1.
    if (value.compare(0, 5, "bytes") != 0 || at == std::string::npos)
        return -1;
    return std::strtoll(value.c_str() + at, nullptr, 10);
}

size_t rangeHeaderFunc(char* data, size_t size, size_t count, void* userData) {
    auto* w = static_cast<RangeWrite*>(userData);
    // A status line starts a new answer, so the body position is found again from its status and
    // Content-Range; returning the full count keeps the transfer going.
    if (CLibcurlTool::readRangeHeaderLine(std::string(data, size * count), w->head))
        w->bodyPos = -1;
    return size * count;
}

// Where the response body starts in the file, or -1 when its bytes belong nowhere.
int64_t bodyStartPosition(const RangeWrite& w) {
    // A 206 without a parseable Content-Range gives -1 here, and downloadFunc then refuses its
    // body.
    if (w.head.status == 206)
        return w.head.rangeStart;
    if (w.head.status == 200)
        return 0;  // the range was ignored: the body is the whole file
    return -1;
}

void logShortWrite(const DownloadTask& task, size_t count, int64_t written) {
    LOG(INFO) << " Thread: " << task.TaskId << " Write Error. Task id：" << task.TaskId
              << " Download to:" << task.DownloadedPos.load() << " Receive:" << count
              << " Write:" << written << " Task EndPos:" << task.EndPos;
}

// Writes the pending bytes at DownloadedPos and advances it by what the file
// accepted. Returns false on a short write (the rest is dropped).
bool flushPending(RangeWrite& w) {
    DownloadTask& task = *w.task;
    int64_t at = task.DownloadedPos.load();
    auto total = static_cast<int64_t>(w.pending->size());
    int64_t written = 0;
    {
        // One writer at a time: writers of one file that meet in the kernel
        // spin on its inode lock, which costs more than waiting here.
        std::lock_guard<std::mutex> hold(*w.writeLock);
        written = platform::writeAt(w.fd, w.pending->data(), total, at);
        // DownloadedPos moves inside the lock and only by the bytes the file took; after a short
        // write the dropped rest is requested again by a later attempt from the new position.
        task.DownloadedPos.store(at + written);
    }
    w.pending->clear();
    w.lastFlush = std::chrono::steady_clock::now();
    if (written == total)
        return true;
    logShortWrite(task, static_cast<size_t>(total), written);
    return false;
}

// Keeps as much of `data` as belongs to the task; returns the bytes consumed.
size_t downloadFunc(char* data, size_t size, size_t count, void* userData) {
    auto* w = static_cast<RangeWrite*>(userData);
    DownloadTask& task = *w->task;
    size_t bytes = size * count;
    // Fixed at the first body byte, after every header line of the answer has been read.
    if (w->bodyPos < 0)
        w->bodyPos = bodyStartPosition(*w);
    int64_t next = w->keepPos();
    // A body that starts past the next byte wanted would leave a gap, so nothing is kept and
    // returning 0 makes libcurl abort the transfer.
    if (w->bodyPos < 0 || w->bodyPos > next) {
        logShortWrite(task, bytes, 0);
        return 0;  // these bytes belong elsewhere or nowhere: write nothing
    }
    // Example: a 200 answer (bodyPos 0) for a task at 1000, in 600-byte pieces: the first piece is
    // all skipped (skip 600, keep 0), the second skips 400 and keeps 200, capped by task.limit() -
    // next.
    int64_t skip = std::min<int64_t>(next - w->bodyPos, static_cast<int64_t>(bytes));
    w->bodyPos += static_cast<int64_t>(bytes);
    int64_t keep = std::min<int64_t>(static_cast<int64_t>(bytes) - skip, task.limit() - next);
    w->pending->insert(w->pending->end(), data + skip, data + skip + keep);
    // A failed flush returns 0, which ends the transfer with a write error.
    if (w->flushDue() && !flushPending(*w))
        return 0;
    auto consumed = static_cast<size_t>(skip + keep);
    // Consuming fewer bytes than given also ends the transfer; this happens once the task's limit
    // is reached.
    if (consumed != bytes)
        logShortWrite(task, bytes, keep);
    return consumed;
}

// Collects a text answer, keeping at most `limit` bytes.
struct TextCollector {
    std::string text;
    size_t limit = 0;
};

size_t collectText(char* data, size_t size, size_t count, void* userData) {
    auto* c = static_cast<TextCollector*>(userData);
    size_t bytes = size * count;
    // Always reports every byte consumed, so a long answer is read to its end and the excess is
    // dropped instead of failing the request.
    if (c->text.size() < c->limit)
        c->text.append(data, std::min(bytes, c->limit - c->text.size()));
    return bytes;
}

struct HeaderList {
    curl_slist* list = nullptr;
    // Frees the list on every return path of httpDownloadContent, after the transfer that uses it.
    ~HeaderList() { curl_slist_free_all(list); }
};

// The pause a Retry-After header asks for, when it gives whole seconds
// within the limit; -1 otherwise (absent, a date, or too long).
int64_t retryAfterMs(const std::string& headers) {
    std::string value = CLibcurlTool::headerValue(headers, "retry-after");
    // At most six digits, so the value times 1000 stays far from overflow; "30" gives 30000 ms
    // when kRetryAfterLimitMs allows it.
    if (value.empty() || value.size() > 6 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    int64_t ms = std::strtoll(value.c_str(), nullptr, 10) * 1000;
    return ms <= CLibcurlTool::kRetryAfterLimitMs ? ms : -1;
}

void logFailedAttempt(int attempt, CURLcode code, long status, const std::string& outcome) {
    LOG(INFO) << " Header request attempt " << attempt << "/" << CLibcurlTool::kHeaderAttempts
              << " failed: "
              << (status != 0 ? "status " + std::to_string(status)
                              : "code " + std::to_string(static_cast<int>(code)))
              << outcome;
}

}  // namespace

CLibcurlTool::CLibcurlTool() {
    // Global libcurl setup precedes the first handle; curl_ may still be null, which every request
    // checks.
    weblog::ensureCurlGlobalInit();
    curl_ = curl_easy_init();
}

CLibcurlTool::~CLibcurlTool() {
    if (curl_)
        curl_easy_cleanup(curl_);
}

CURLcode CLibcurlTool::applyCommonOptions(const std::string& url) {
    // Reset keeps the handle's open connections, so a worker reuses them.
    curl_easy_reset(curl_);
    CURLcode rc = curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const char* caFile = std::getenv("COPPERLEAF_CA_FILE");
    // A CA file is used only when the environment variable is set and not empty.
    if (rc == CURLE_OK && caFile && *caFile)
        rc = curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile);
    return rc;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, int64_t start, int64_t end,
                                           DownloadTask& task, int outputFd,
                                           std::mutex& writeLock) {
    // HTTP ranges include both ends, so "0-1048575" asks for 1048576 bytes, while the log shows
    // end - start.
    std::string range = std::to_string(start) + "-" + std::to_string(end);
    LOG(INFO) << " Request Range: (" << task.TaskId << ", " << end - start << ") " << range;
    if (!curl_) {
        figureError(CURLE_FAILED_INIT);
        return CURLE_FAILED_INIT;
    }
    HeaderList headers;
    headers.list = curl_slist_append(nullptr, kUserAgent);
    RangeWrite target;
    target.task = &task;
    target.fd = outputFd;
    target.writeLock = &writeLock;
    pending_.clear();
    pending_.reserve(kWriteChunkBytes + kReceiveBufferBytes);
    target.pending = &pending_;
    CURLcode rc = applyCommonOptions(url);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers.list);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, rangeHeaderFunc);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &target);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, downloadFunc);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &target);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_TIMEOUT, kRangeTimeoutSeconds);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kRangeConnectTimeoutSeconds);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    if (rc != CURLE_OK) {
        figureError(rc);
        return rc;
    }
    rc = curl_easy_perform(curl_);
    // The flush's result is ignored; a short write is logged inside flushPending.
    flushPending(target);  // what arrived counts, also when the transfer failed
    if (rc != CURLE_OK)
        figureError(rc);
    return rc;
}

CURLcode CLibcurlTool::requestText(const std::string& url, int64_t start, int64_t end,
                                   bool headerOnly, std::string& buffer) {
    if (!curl_) {
        figureError(CURLE_FAILED_INIT);
        return CURLE_FAILED_INIT;
    }
    TextCollector collector;
    // Example: requestHeaders passes 0 and 2000, keeping at most 2000 bytes; an end not above
    // start keeps nothing.
    collector.limit = end > start ? static_cast<size_t>(end - start) : 0;
    CURLcode rc = applyCommonOptions(url);
    if (rc == CURLE_OK && headerOnly)
        rc = curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // With CURLOPT_HEADER the headers go through collectText too, so buffer holds them.
    if (rc == CURLE_OK && headerOnly)
        rc = curl_easy_setopt(curl_, CURLOPT_HEADER, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collectText);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &collector);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_TIMEOUT, requestTimeoutSeconds.load());
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kRequestConnectTimeoutSeconds);
    if (rc != CURLE_OK) {
        figureError(rc);
        return rc;
    }
    rc = curl_easy_perform(curl_);
    // buffer gets what arrived even on failure; the retry loop reads Retry-After from it only when
    // the code is CURLE_OK.
    buffer = collector.text;
    if (rc != CURLE_OK)
        figureError(rc);
    return rc;
}

CURLcode CLibcurlTool::requestHeaders(const std::string& url, std::string& buffer) {
    return requestText(url, 0, 2000, true, buffer);
}

long CLibcurlTool::lastStatus() const {
    long status = 0;
    if (curl_)
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool CLibcurlTool::isTransientFailure(CURLcode code, long status) {
    switch (code) {
        case CURLE_OK:
            // With a completed transfer, only 429 and 5xx answers are retried; other statuses such
            // as 404 are final.
            return status == 429 || (status >= 500 && status <= 599);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_SSL_CONNECT_ERROR:  // also a reset during the handshake
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return true;
        default:
            return false;
    }
}

CLibcurlTool::HeaderAnswer CLibcurlTool::requestHeadersWithRetry(const std::string& url,
                                                                 std::string& buffer,
                                                                 platform::Clock& clock) {
    HeaderAnswer answer;
    for (;;) {
        buffer.clear();
        // A fresh tool per attempt, so each retry starts with a new handle.
        CLibcurlTool tool;
        answer.code = tool.requestHeaders(url, buffer);
        answer.status = tool.lastStatus();
        ++answer.attempts;
        // Any status of 400 or above counts as failure even when libcurl reports success.
        bool failed = answer.code != CURLE_OK || answer.status >= 400;
        if (!failed)
            return answer;
        if (!isTransientFailure(answer.code, answer.status)) {
            logFailedAttempt(answer.attempts, answer.code, answer.status, ", final");
            return answer;
        }
        if (answer.attempts >= kHeaderAttempts) {
            logFailedAttempt(answer.attempts, answer.code, answer.status, ", giving up");
            return answer;
        }
        int64_t asked = answer.code == CURLE_OK ? retryAfterMs(buffer) : -1;
        // Example: a first attempt answered 503 without Retry-After pauses kRetryDelaysMs[0]; the
        // index runs from 0 to kHeaderAttempts - 2, since the last attempt returns above.
        auto pause =
            static_cast<uint32_t>(asked >= 0 ? asked : kRetryDelaysMs[answer.attempts - 1]);
        logFailedAttempt(answer.attempts, answer.code, answer.status,
                         ", again in " + std::to_string(pause) + " ms");
        clock.sleepMs(pause);
    }
}

bool CLibcurlTool::readRangeHeaderLine(const std::string& line, RangeAnswerHead& head) {
    if (line.compare(0, 5, "HTTP/") == 0) {
        auto space = line.find(' ');
        // Example: "HTTP/1.1 206 Partial Content" gives 206; a status line without a space gives
        // 0. The range start is cleared because it belonged to the previous answer.
        head.status =
            space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        head.rangeStart = -1;
        return true;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos &&
        platform::equalsIgnoreCase(line.substr(0, colon), "Content-Range")) {
        auto value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // The name matches case-insensitively and leading blanks are dropped; parseRangeStart
        // stops at the first non-digit, so a trailing CR LF does no harm.
        head.rangeStart = parseRangeStart(value);
    }
    return false;
}

std::string CLibcurlTool::headerValue(const std::string& headers, const std::string& name) {
    std::string lowerName = platform::toLowerAscii(name);
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find('\n', pos);
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(pos, end - pos);
        pos = end + 1;
        // Lines end at LF; a trailing CR is removed before matching.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos ||
            platform::toLowerAscii(line.substr(0, colon)) != lowerName)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        // The first matching line wins; "Retry-After:  30 \r\n" gives "30". An absent header and
        // an empty value both give an empty string.
        return value;
    }
    return {};
}

bool CLibcurlTool::hasHeader(const std::string& headers, const std::string& name) {
    std::string lower = platform::toLowerAscii(headers);
    std::string lowerName = platform::toLowerAscii(name);
    // The name must open the text or follow a newline and be followed directly by a colon, so
    // "X-Content-Length:" does not match "content-length".
    return lower.compare(0, lowerName.size() + 1, lowerName + ":") == 0 ||
           lower.find("\n" + lowerName + ":") != std::string::npos;
}

CURLcode CLibcurlTool::requestBody(const std::string& url, int64_t start, int64_t end,
                                   std::string& buffer) {
    return requestText(url, start, end, false, buffer);
}

std::string CLibcurlTool::errorMessage(int code) {
    // Built once on first use; codes missing from the map get a generic message with the number.
    static const std::map<int, const char*> messages = {
        {1, " ProtoControl Unsupport!"},
        {2, " Init Failed!"},
        {3, " Curl RemotePath Error"},
        {4, " libcurl InitFailed，Please Try again!"},
        {5, " Cannt resovlve proxy!"},
        {6, " cannt resovlve server!"},
        {7, " Curl Connect Server Error"},
        {8, " FTP服务器非法回复"},
        {9, " Acess Denied!"},
        {10, " FTP连接失败"},
        {11, " FTP服务器未知回复"},
        {12, " FTP连接超时"},
        {13, " Curl unknow error!"},
        {14, " Curl unknow error!"},
        {15, " 内部故障"},
        {16, " HTTP2错误"},
        {17, " FTP获取传输类型失败"},
        {18, " 服务器返回文件大小非法"},
        {22, " HTTP请求错误"},
        {23, " 接收数据错误"},
        {25, " 上传数据错误"},
        {26, " 本地文件读取错误"},
        {27, " 内存不足"},
        {28, " Curl Time out"},
        {30, " FTP端口失败"},
        {33, " 请求的数据范围错误"},
    };
    auto it = messages.find(code);
    if (it != messages.end())
        return it->second;
    return " Curl Else Error: " + std::to_string(code);
}

int CLibcurlTool::figureError(int code) {
    LOG(INFO) << errorMessage(code);
    return 1;
}

void CLibcurlTool::setRequestTimeoutForTests(long seconds) {
    // Affects requestText in every tool of the process; range downloads keep their fixed timeouts.
    requestTimeoutSeconds = seconds;
}
