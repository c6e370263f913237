// The addresses the web-log client talks to. Defaults are build settings;
// each can be replaced at run time by the environment variable of the same
// name, so tests and demos can point a client at their own server.
#pragma once

#include <string>

namespace weblog {

struct Endpoints {
    std::string softwareLogUrl;  // text file holding the log server's base address
    std::string logServerUrl;    // fallback base address of the log server
    std::string geolocationUrl;  // answers one comma-separated line
    std::string collectorUrl;    // Measurement Protocol collect address
};

// The build's addresses, each overridden by its environment variable
// (COPPERLEAF_SOFTWARE_LOG_URL, COPPERLEAF_LOG_SERVER_URL,
// COPPERLEAF_GEOLOCATION_URL, COPPERLEAF_COLLECTOR_URL) when that is set.
Endpoints defaultEndpoints();

// The analytics tracking id (COPPERLEAF_TRACKING_ID overrides the build's).
std::string trackingId();

// The site name sent as "cd3" for site 101, 106 or 102 (environment
// COPPERLEAF_SITE_NAME_<n> overrides the build's); false for any other site.
bool siteName(int siteId, std::string& name);

}  // namespace weblog
