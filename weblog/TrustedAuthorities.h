// The certificate rules every libcurl handle of the web-log client follows:
// peer and host-name verification always on, against the system's
// authorities, or against the authorities of the PEM file named by
// COPPERLEAF_CA_FILE when that is set (test only: the test servers'
// certificates come from a test authority). Nothing here, nor anywhere else,
// turns verification off.
#pragma once

#include <curl/curl.h>

#include <string>

namespace weblog {

// Applies the rules above to `handle`. Returns CURLE_OK or the first failing
// option's code.
CURLcode applyCertificateRules(CURL* handle);

// True when `url` names the https scheme (letter case ignored).
bool isHttpsAddress(const std::string& url);

}  // namespace weblog
