// The software-log text: a file on the maker's web server that names the log
// server every later request goes to (WebLog::LogServerFrom).
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "weblog/WebLog.h"

namespace {

constexpr const char* kFallback = "http://127.0.0.1:28080";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string base = weblog::WebLog::LogServerFrom(text, kFallback);
    FUZZ_CHECK(base == kFallback || (base == text && text.find("http") != std::string::npos));
    // The first request the client builds on it, read as libcurl reads it.
    const std::string query = base + "/QueryUser?guid=0";
    CURLU* url = curl_url();
    FUZZ_CHECK(url != nullptr);
    curl_url_set(url, CURLUPART_URL, query.c_str(), 0);
    curl_url_cleanup(url);
    return 0;
}
