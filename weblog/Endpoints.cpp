/*
 * Resolves each address, the tracking id and the site names from environment variables, falling
 * back to constants built into the program.
 */
#include "weblog/Endpoints.h"

#include <cstdlib>

#include "WebLogSettings.h"

namespace weblog {
namespace {

// A variable set to an empty string counts as unset, so the build value is used.
std::string setting(const char* variable, const char* built) {
    const char* value = std::getenv(variable);
    return value && *value ? value : built;
}

}  // namespace

Endpoints defaultEndpoints() {
    return Endpoints{setting("COPPERLEAF_SOFTWARE_LOG_URL", kBuiltSoftwareLogUrl),
                     setting("COPPERLEAF_LOG_SERVER_URL", kBuiltLogServerUrl),
                     setting("COPPERLEAF_GEOLOCATION_URL", kBuiltGeolocationUrl),
                     setting("COPPERLEAF_COLLECTOR_URL", kBuiltCollectorUrl)};
}

std::string trackingId() {
    return setting("COPPERLEAF_TRACKING_ID", kBuiltTrackingId);
}

// Only ids 101, 106 and 102 are known. For any other id, name is left untouched.
bool siteName(int siteId, std::string& name) {
    switch (siteId) {
        case 101:
            name = setting("COPPERLEAF_SITE_NAME_101", kBuiltSiteName101);
            return true;
        case 106:
            name = setting("COPPERLEAF_SITE_NAME_106", kBuiltSiteName106);
            return true;
        case 102:
            name = setting("COPPERLEAF_SITE_NAME_102", kBuiltSiteName102);
            return true;
        default:
            return false;
    }
}

}  // namespace weblog
