// The transfer tool: the only code that talks HTTP for the product download.
// One tool wraps one libcurl easy handle and serves one caller on one thread.
// A worker keeps its tool for all its tasks, so its connection is reused.
//
// Every transfer accepts only http and https (also after a redirect) and
// trusts the system's certificate authorities, or, when the test-only setting
// COPPERLEAF_CA_FILE is set, the authorities of that file. Verification is
// never switched off.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"

struct DownloadTask;

class CLibcurlTool {
  public:
    CLibcurlTool();
    ~CLibcurlTool();
    CLibcurlTool(const CLibcurlTool&) = delete;
    CLibcurlTool& operator=(const CLibcurlTool&) = delete;

    // Downloads bytes start..end (inclusive) of `url` into `task`'s region of
    // the output file `outputFd`, from task.DownloadedPos on, writing under
    // `writeLock` (shared by all workers of the download). Logs the range.
    // Returns the libcurl result (0 = success); failures are logged by
    // figureError. Whatever was written stays written and counted in
    // task.DownloadedPos, which advances by the bytes the file accepted.
    // Bytes are only ever written at their own file position: a 200 answer
    // (range ignored) is skipped up to the task's position, an answer whose
    // Content-Range starts after the wanted byte, or any other status, writes
    // nothing and ends the transfer (CURLE_WRITE_ERROR).
    CURLcode httpDownloadContent(const std::string& url, int64_t start, int64_t end,
                                 DownloadTask& task, int outputFd, std::mutex& writeLock);

    // A plain GET (or, with headerOnly, a header-only request) of `url`;
    // `buffer` receives at most end - start bytes of what came back. The two
    // numbers only bound the copy; no range is sent. Connect time-out 10 s,
    // whole request 60 s. Returns the libcurl result; on a set-up failure the
    // buffer is untouched.
    CURLcode requestText(const std::string& url, int64_t start, int64_t end, bool headerOnly,
                         std::string& buffer);
    // The header text of `url`'s response, at most 2000 bytes.
    CURLcode requestHeaders(const std::string& url, std::string& buffer);
    // The body of `url`'s response, at most end - start bytes.
    CURLcode requestBody(const std::string& url, int64_t start, int64_t end, std::string& buffer);

    // What a header request with retries came to.
    struct HeaderAnswer {
        CURLcode code = CURLE_OK;  // libcurl result of the last attempt
        long status = 0;           // HTTP status of the last answer; 0 when none came
        int attempts = 0;          // requests made
    };
    static constexpr int kHeaderAttempts = 3;
    // Pause after the first and after the second failed attempt.
    static constexpr uint32_t kRetryDelaysMs[kHeaderAttempts - 1] = {1000, 2000};
    // A server's Retry-After (in seconds) is honoured up to this long.
    static constexpr uint32_t kRetryAfterLimitMs = 10000;

    // requestHeaders of `url` on a fresh tool, asked again while the failure
    // may pass (isTransientFailure): at most kHeaderAttempts requests,
    // kRetryDelaysMs apart, or after the answer's Retry-After when it asks
    // for at most kRetryAfterLimitMs. Any other answer, also an error status
    // or one without the header the caller wants, ends the attempts at once.
    // Each failed attempt logs one line. Pauses with clock.sleepMs, so tests
    // need not wait. `buffer` holds the header text of the last answer.
    static HeaderAnswer requestHeadersWithRetry(const std::string& url, std::string& buffer,
                                                platform::Clock& clock);
    // A failure that may pass when asked again: no connection, a time-out, a
    // reset connection, or an answer with status 429 or 500-599.
    static bool isTransientFailure(CURLcode code, long status);

    // What the header lines of a range download's answer have said so far.
    struct RangeAnswerHead {
        long status = 0;          // status of the latest answer (after a redirect or a 1xx)
        int64_t rangeStart = -1;  // first byte its Content-Range names; -1 if none
    };
    // Reads one header line as libcurl hands it over (line end included)
    // into `head`. A status line starts a new answer: true, and the range
    // start is forgotten.
    static bool readRangeHeaderLine(const std::string& line, RangeAnswerHead& head);

    // Header text helpers (names compare case-insensitively). The value of
    // the first `name` line, trimmed; empty when there is none.
    static std::string headerValue(const std::string& headers, const std::string& name);
    static bool hasHeader(const std::string& headers, const std::string& name);

    // HTTP status of the last request on this tool; 0 when no answer came.
    long lastStatus() const;

    // Time-outs of requestText: connecting, and the whole request.
    static constexpr long kRequestConnectTimeoutSeconds = 10;
    static constexpr long kRequestTimeoutSeconds = 60;
    // Tests shorten the whole-request time-out; production never calls this.
    static void setRequestTimeoutForTests(long seconds);

    // Logs the message of a libcurl result code; always returns 1.
    static int figureError(int code);
    // The message figureError logs for `code`.
    static std::string errorMessage(int code);

  private:
    CURLcode applyCommonOptions(const std::string& url);

    CURL* curl_ = nullptr;
    std::vector<char> pending_;  // received range bytes not yet written (reused across tasks)
};
