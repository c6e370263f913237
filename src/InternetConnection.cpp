/*
 * Decides whether a download may go on: a loopback host needs no network, and otherwise any
 * non-loopback interface that is up with an address will do. urlHostIsLoopback parses the URL with
 * libcurl, lower-cases the host and matches it against "localhost", "[::1]" or a dotted 127
 * address.
 */
#include "src/InternetConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Text.h"

namespace {

// Four dot-separated decimal parts, the first 127. libcurl's URL parser has
// already written any IPv4 host in this dotted form.
bool isLoopbackIPv4(const std::string& host) {
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            std::stoi(part) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

bool someInterfaceOnline(platform::NetworkInterfaces& interfaces) {
    std::vector<platform::NetworkInterfaceState> states;
    // A failure to list interfaces counts as online.
    if (!interfaces.list(states))
        return true;  // cannot tell: do not block the download on it
    return std::any_of(states.begin(), states.end(), [](const platform::NetworkInterfaceState& s) {
        return s.up && !s.loopback && s.hasIpAddress;
    });
}

}  // namespace

bool urlHostIsLoopback(const std::string& url) {
    CURLU* u = curl_url();
    char* host = nullptr;
    bool loopback = false;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string h = platform::toLowerAscii(host);
        // An IPv6 host is matched in its bracketed form.
        loopback = h == "localhost" || h == "[::1]" || isLoopbackIPv4(h);
    }
    curl_free(host);
    curl_url_cleanup(u);
    return loopback;
}

bool internetConnected(const std::string& url, platform::NetworkInterfaces& interfaces) {
    return urlHostIsLoopback(url) || someInterfaceOnline(interfaces);
}

bool internetConnected(const std::string& url) {
    return internetConnected(url, platform::networkInterfaces());
}
