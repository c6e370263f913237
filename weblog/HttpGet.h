// One plain GET request of the web-log client, over libcurl, shaped like the
// requests of the client's original HTTP stack: the fixed request header block,
// the agent name "Agent<milliseconds>", 6000 ms to connect and 6000 ms of
// silence at most per receive, no cache (no-cache request headers), redirects
// followed (http and https only), and the body kept exactly as received
// (content encodings are not decoded). Certificates and host names are always
// verified (TrustedAuthorities.h). Every request is bounded (see
// HttpGetLimits): it runs on the UI thread at start-up, against a server
// that may be broken or hostile.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace weblog {

// The four request header lines sent with every GET, CR LF between them,
// none after the last (157 characters).
extern const char kRequestHeaderBlock[];

// The bounds of one GET. The answers it fetches (the log server's address,
// the configuration answer, short service texts) are a few KiB at most.
struct HttpGetLimits {
    long maxRedirects = 10;
    std::chrono::milliseconds wholeRequest{20000};  // connecting, redirects and body together
    size_t maxBodyBytes = 1024 * 1024;
};

// Empties `answer` and GETs `url`. Returns 0 when the final status is 200 and
// the whole body arrived; `answer` then holds it. Returns -1 when the request
// could not be made ("Internet Open Fail!\n\r" or "can not open the URL!" on
// standard output), the status is not 200 (nothing of the body is kept), the
// body broke off or the whole request outlasted `limits.wholeRequest` (what
// arrived stays in `answer`), more than `limits.maxRedirects` redirects were
// needed, or the body is (or is announced) longer than `limits.maxBodyBytes`
// (nothing is kept). When `cancel` is given and becomes true, the request
// stops soon after and counts as failed.
// When `verifiedHttps` is given it is set to true only when the request and
// every redirect it followed went to an https address (so each answer came
// over a connection whose certificate and host name were verified), false
// otherwise: a plain http hop anywhere makes the answer unauthenticated.
int httpGet(const std::string& url, std::string& answer, const std::atomic<bool>* cancel = nullptr,
            const HttpGetLimits& limits = HttpGetLimits(), bool* verifiedHttps = nullptr);

// For libcurl's progress callback: stops a transfer once *cancel is true.
int stopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

}  // namespace weblog
