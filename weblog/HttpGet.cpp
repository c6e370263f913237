/*
 * Performs a one-shot GET with a new easy handle on each call. It sends a fixed header block plus
 * no-cache lines, takes timeouts and size limits from HttpGetLimits, and honours an optional
 * cancel flag. BodySink collects the body and refuses a non-200 status or an oversized body, while
 * HopWatch checks the address of each response to tell whether every hop was https. The result is
 * 0 only for a 200 whose body arrived whole within the limits.
 */
#include "weblog/HttpGet.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "platform/Clock.h"
#include "weblog/CurlGlobal.h"
#include "weblog/TrustedAuthorities.h"

namespace weblog {

const char kRequestHeaderBlock[] =
    "Accept: */*\r\n"
    "Accept-Language: zh-cn\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
// Any change to the block that alters its length fails to compile until the count is updated.
static_assert(sizeof(kRequestHeaderBlock) - 1 == 157, "the header block is 157 characters");

namespace {

// Together with the low-speed pair below, a transfer slower than 1 byte per second for 6 seconds
// is aborted.
constexpr long kConnectTimeoutMs = 6000;
constexpr long kReceiveTimeoutSeconds = 6;  // the longest silence while receiving
constexpr long kChunkBytes = 16384;

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct BodySink {
    CURL* handle;
    std::string* answer;
    size_t maxBytes;
    bool refused = false;  // the status was not 200, or the body outgrew maxBytes
};

// Watches the status line of every response, redirects included: the
// address being fetched at that moment is the hop that answered.
struct HopWatch {
    CURL* handle;
    bool allHttps = true;
};

// libcurl calls this once per header line, and only status lines start with "HTTP/", so each
// response is checked once.
size_t watchHeader(char* data, size_t size, size_t count, void* context) {
    HopWatch* watch = static_cast<HopWatch*>(context);
    const size_t bytes = size * count;
    if (bytes >= 5 && std::string(data, 5) == "HTTP/") {
        const char* current = nullptr;
        curl_easy_getinfo(watch->handle, CURLINFO_EFFECTIVE_URL, &current);
        if (!current || !isHttpsAddress(current))
            watch->allHttps = false;
    }
    return bytes;
}

size_t appendBody(char* data, size_t size, size_t count, void* context) {
    BodySink* sink = static_cast<BodySink*>(context);
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    const size_t bytes = size * count;
    // answer never exceeds maxBytes, so the subtraction cannot wrap. Example: maxBytes 100 with 90
    // held refuses a 20-byte chunk, and returning 0 makes libcurl abort with a write error.
    if (status != 200 || bytes > sink->maxBytes - sink->answer->size()) {
        sink->refused = true;
        sink->answer->clear();
        return 0;  // stops the transfer
    }
    sink->answer->append(data, bytes);
    return bytes;
}

// The header block's lines plus the cache bypass of a forced reload.
std::unique_ptr<curl_slist, ListCleanup> requestHeaders() {
    std::unique_ptr<curl_slist, ListCleanup> list;
    const std::string block = kRequestHeaderBlock;
    size_t start = 0;
    auto add = [&list](const std::string& line) {
        // On failure append returns null, and the old list is kept without the line. Releasing
        // before reset stops unique_ptr from freeing the list head, which append returns
        // unchanged.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown) {
            list.release();
            list.reset(grown);
        }
    };
    // Splits on CRLF, and the last line, which has none, is added after the loop.
    for (size_t end; (end = block.find("\r\n", start)) != std::string::npos; start = end + 2)
        add(block.substr(start, end - start));
    add(block.substr(start));
    add("Cache-Control: no-cache");
    add("Pragma: no-cache");
    return list;
}

}  // namespace

// A nonzero return makes libcurl abort the transfer.
int stopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

int httpGet(const std::string& url, std::string& answer, const std::atomic<bool>* cancel,
            const HttpGetLimits& limits, bool* verifiedHttps) {
    // Cleared first, so every failure leaves an empty answer and verifiedHttps false.
    answer.clear();
    if (verifiedHttps)
        *verifiedHttps = false;
    ensureCurlGlobalInit();
    std::unique_ptr<CURL, EasyCleanup> handle(curl_easy_init());
    const std::unique_ptr<curl_slist, ListCleanup> headers = requestHeaders();
    // headers is null only if every append failed.
    if (!handle || !headers) {
        std::printf("Internet Open Fail!\n\r");
        std::fflush(stdout);
        return -1;
    }
    char agent[32];
    // Example: tick 12345 gives "Agent12345". snprintf truncates to the buffer, and the header
    // block overrides the agent anyway.
    std::snprintf(agent, sizeof agent, "Agent%ld", static_cast<long>(platform::tickCount()));

    BodySink sink{handle.get(), &answer, limits.maxBodyBytes};
    HopWatch hops{handle.get()};
    CURL* h = handle.get();
    if (applyCertificateRules(h) != CURLE_OK) {
        std::printf("Internet Open Fail!\n\r");
        std::fflush(stdout);
        return -1;
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent);  // the header block's User-Agent line wins
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReceiveTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kChunkBytes);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.wholeRequest.count()));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // An announced length above the cap is refused before any body arrives.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, watchHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &hops);
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    // Status 0 means no response arrived at all, for example when the connection failed.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) {
        std::printf("can not open the URL!");
        std::fflush(stdout);
        return -1;
    }
    // A refused body, a non-200 final status or any transfer error all give -1.
    if (sink.refused || status != 200 || result != CURLE_OK)
        return -1;
    // Verification needs the requested address, every answering hop and the final address all to
    // be https.
    if (verifiedHttps) {
        const char* last = nullptr;
        curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &last);
        *verifiedHttps = hops.allHttps && isHttpsAddress(url) && last && isHttpsAddress(last);
    }
    return 0;
}

}  // namespace weblog
