// The libcurl connection a web-log client posts its analytics hits with. One
// easy handle per poster, reused for every post; its cookies live in the file
// "cloud" in the installer's machine-state folder (read when posting, written
// when the poster is torn down). Failures of the set-up and of posts are
// written to the library log.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>

namespace weblog {

class CurlPoster {
  public:
    // Response empty, status 200; creates and configures the handle (15 s to
    // connect, 20 s for a whole transfer, redirects followed, every content
    // encoding offered and decoded). A poster whose set-up failed has no handle.
    CurlPoster();
    // Cleans up the handle, which writes the cookie file.
    ~CurlPoster();
    CurlPoster(const CurlPoster&) = delete;
    CurlPoster& operator=(const CurlPoster&) = delete;

    // Posts `body` to `url` with one extra header line (none when `header` is
    // empty). Returns 0, or the libcurl code of the first step that failed
    // (a poster without a handle fails at once with CURLE_FAILED_INIT).
    // Afterwards response() holds the answer's body and status() its HTTP
    // status, which stays 200 unless the response code was read.
    int Post(const std::string& url, const std::string& header, const std::string& body);

    const std::string& response() const { return response_; }
    long status() const { return status_; }
    bool hasHandle() const { return handle_ != nullptr; }

    // Posts stop soon after *cancel becomes true (it must outlive the poster).
    void setCancelFlag(const std::atomic<bool>* cancel);

    // The cookie file every poster shares.
    static std::string cookieFilePath();

  private:
    static size_t appendResponse(char* data, size_t size, size_t count, void* poster);
    bool configure();

    std::string response_;
    long status_ = 200;
    std::string cookieFile_;
    CURL* handle_ = nullptr;
};

}  // namespace weblog
