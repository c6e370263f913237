/*
 * Sets peer and host-name verification on each libcurl handle, optionally against a CA file named
 * by the environment, and tells https addresses from others.
 */
#include "weblog/TrustedAuthorities.h"

#include <cstdlib>

#include "platform/Text.h"

namespace weblog {

CURLcode applyCertificateRules(CURL* handle) {
    CURLcode code = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* caFile = std::getenv("COPPERLEAF_CA_FILE");
    // An empty variable counts as unset and keeps the default authorities.
    if (code == CURLE_OK && caFile && *caFile)
        code = curl_easy_setopt(handle, CURLOPT_CAINFO, caFile);
    return code;
}

bool isHttpsAddress(const std::string& url) {
    return platform::toLowerAscii(url.substr(0, 8)) == "https://";
}

}  // namespace weblog
