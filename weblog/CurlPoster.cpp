/*
 * Wraps one libcurl easy handle that every post reuses. The constructor runs the global init,
 * creates the handle, points its cookie read and write at one file, offers all encodings, and then
 * configure adds timeouts, the write callback, redirects and the certificate rules. Post sets the
 * per-request options, performs the transfer, detaches the borrowed header list and body, and
 * records the status. The body arrives through appendResponse, which gets this object as its data
 * pointer.
 */
#include "weblog/CurlPoster.h"

#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "weblog/CurlGlobal.h"
#include "weblog/HttpGet.h"
#include "weblog/LibraryLog.h"
#include "weblog/TrustedAuthorities.h"

namespace weblog {
namespace {

// This deleter frees Post's header list on every return path.
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::string CurlPoster::cookieFilePath() {
    return platform::joinPath(platform::machineStateFolder(), "cloud");
}

CurlPoster::CurlPoster() : cookieFile_(cookieFilePath()) {
    ensureCurlGlobalInit();
    handle_ = curl_easy_init();
    // Without a handle no options are set, and every Post fails with CURLE_FAILED_INIT.
    if (!handle_) {
        LogToFile("Failed to create CURL connection\n");
        return;
    }
    curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, cookieFile_.c_str());
    curl_easy_setopt(handle_, CURLOPT_COOKIEJAR, cookieFile_.c_str());
    // An empty string makes libcurl offer every encoding it supports and decode the answer.
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
    // This stops libcurl from using signals for timeouts, which matters when posts run on worker
    // threads.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    configure();
}

// Stops at the first option that fails and logs its code, so the options after it stay unset.
bool CurlPoster::configure() {
    CURLcode code;
    if ((code = curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, 15L)) != CURLE_OK) {
        LogToFile("Failed to set connection time out [%d]\n", code);
        return false;
    }
    if ((code = curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 20L)) != CURLE_OK) {
        LogToFile("Failed to set time out [%d]\n", code);
        return false;
    }
    if ((code = curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlPoster::appendResponse)) !=
        CURLE_OK) {
        LogToFile("Failed to set CURLOPT_WRITEFUNCTION [%d]\n", code);
        return false;
    }
    // Tying the handle to this object is why copying is deleted.
    if ((code = curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this)) != CURLE_OK) {
        LogToFile("Failed to set CURLOPT_WRITEDATA [%d]\n", code);
        return false;
    }
    if ((code = curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L)) != CURLE_OK) {
        LogToFile("Failed to CURLOPT_FOLLOWLOCATION [%d]\n", code);
        return false;
    }
    // Redirects may go only to http or https. Its result is not checked.
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if ((code = applyCertificateRules(handle_)) != CURLE_OK) {
        LogToFile("Failed to set the certificate rules [%d]\n", code);
        return false;
    }
    return true;
}

CurlPoster::~CurlPoster() {
    if (handle_)
        curl_easy_cleanup(handle_);
}

// Without a handle or a flag, nothing happens. NOPROGRESS 0 turns on the callback, and a nonzero
// return from it aborts the transfer.
void CurlPoster::setCancelFlag(const std::atomic<bool>* cancel) {
    if (!handle_ || !cancel)
        return;
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, cancel);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
}

// Returning the full byte count tells libcurl that everything was consumed, and the body
// accumulates across calls.
size_t CurlPoster::appendResponse(char* data, size_t size, size_t count, void* poster) {
    static_cast<CurlPoster*>(poster)->response_.append(data, size * count);
    return size * count;
}

int CurlPoster::Post(const std::string& url, const std::string& header, const std::string& body) {
    // These are reset first, so even an early failure leaves an empty response and status 200.
    status_ = 200;
    response_.clear();
    if (!handle_)
        return CURLE_FAILED_INIT;

    CURLcode code = curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    if (code != CURLE_OK) {
        LogToFile("Failed to set URL [%d]\n", code);
        return code;
    }
    std::unique_ptr<curl_slist, ListCleanup> headers;
    // An empty header gives a null list, which also clears any headers a previous post set.
    if (!header.empty())
        headers.reset(curl_slist_append(nullptr, header.c_str()));
    if ((code = curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers.get())) != CURLE_OK) {
        LogToFile("Failed to set CURLOPT_HTTPHEADER [%d]\n", code);
        return code;
    }
    if ((code = curl_easy_setopt(handle_, CURLOPT_POST, 1L)) != CURLE_OK) {
        LogToFile("Failed to set CURLOPT_POST [%d]\n", code);
        return code;
    }
    // Giving the size explicitly sends every byte of the body, embedded zero bytes included.
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    if ((code = curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.c_str())) != CURLE_OK) {
        LogToFile("Failed to set CURLOPT_POSTFIELDS [%d]\n", code);
        return code;
    }
    code = curl_easy_perform(handle_);
    // The header list and the body are only borrowed by the handle.
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
    long status = 0;
    // The status is read only after a transfer that succeeded. If reading it fails, its code is
    // returned and status_ stays 200.
    if (code == CURLE_OK)
        code = curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        LogToFile("Failed to perform request [%d]\n", code);
        return code;
    }
    status_ = status;
    // 0 is returned for any HTTP status, so callers check status().
    return 0;
}

}  // namespace weblog
