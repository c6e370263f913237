#include "src/InternetConnection.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

bool hostIsLoopback(const std::string& url) {
    CURLU* u = curl_url();
    char* host = nullptr;
    bool loopback = false;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        std::string h = host;
        in_addr v4{};
        loopback = h == "localhost" || h == "[::1]" ||
                   (inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127);
    }
    curl_free(host);
    curl_url_cleanup(u);
    return loopback;
}

bool someInterfaceOnline() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return true;  // cannot tell: do not block the download on it
    bool online = false;
    for (ifaddrs* a = list; a && !online; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        int family = a->ifa_addr->sa_family;
        online = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return online;
}

}  // namespace

bool internetConnected(const std::string& url) {
    return hostIsLoopback(url) || someInterfaceOnline();
}
