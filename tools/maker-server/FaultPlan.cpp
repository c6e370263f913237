/*
 * Builds a request's FaultPlan by laying its query parameters over the defaults. It also picks
 * repeatable status answers for the status share and strips data faults from requests past the
 * budget. The share hashes the key, mixes it with the seed and the request number, and compares
 * the draw with the percent, so the same inputs always give the same choice.
 */
#include "tools/maker-server/FaultPlan.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A parameter that is present replaces the fallback even when it is not a number: strtoll then
// yields 0, which for most fields turns that fault off.
int64_t numberParam(const httplib::Request& req, const char* name, int64_t fallback) {
    if (!req.has_param(name))
        return fallback;
    return std::strtoll(req.get_param_value(name).c_str(), nullptr, 10);
}

// "C:P" into status C and percent P (0..100); both 0 when malformed.
void readStatusShare(const std::string& text, int& status, int& percent) {
    char* end = nullptr;
    long c = std::strtol(text.c_str(), &end, 10);
    // Without a ':' straight after the code, p is -1 and the whole text counts as malformed.
    // Example: "503:25" gives 503 and 25, while "503" or "99:10" give 0 and 0.
    long p = *end == ':' ? std::strtol(end + 1, &end, 10) : -1;
    bool valid = *end == '\0' && c >= 100 && c <= 599 && p >= 0 && p <= 100;
    status = valid ? static_cast<int>(c) : 0;
    percent = valid ? static_cast<int>(p) : 0;
}

uint64_t mix(uint64_t x) {  // splitmix64's finaliser
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t hashText(const std::string& text) {  // FNV-1a
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

}  // namespace

FaultPlan readFaultPlan(const httplib::Request& req, const FaultPlan& defaults) {
    FaultPlan plan = defaults;
    plan.cutAfter = numberParam(req, "cut", plan.cutAfter);
    plan.cutRandomMax = numberParam(req, "cutrandom", plan.cutRandomMax);
    plan.stallSeconds = static_cast<int>(numberParam(req, "stall", plan.stallSeconds));
    // The rate goes through the integer reader, so it is read, and a default is carried over, as a
    // whole number of bytes per second.
    plan.rate = static_cast<double>(numberParam(req, "rate", static_cast<int64_t>(plan.rate)));
    // Any nonzero number turns norange on; 0 or a non-number turns it off. The same holds for
    // loop.
    plan.ignoreRange = numberParam(req, "norange", plan.ignoreRange ? 1 : 0) != 0;
    plan.rangeShift = numberParam(req, "rangeshift", plan.rangeShift);
    plan.announcedLength = numberParam(req, "length", plan.announcedLength);
    plan.status = static_cast<int>(numberParam(req, "status", plan.status));
    if (req.has_param("statusshare"))
        readStatusShare(req.get_param_value("statusshare"), plan.shareStatus, plan.sharePercent);
    if (req.has_param("retryafter"))
        plan.retryAfter = req.get_param_value("retryafter");
    plan.redirects = static_cast<int>(numberParam(req, "redirect", plan.redirects));
    plan.redirectLoop = numberParam(req, "loop", plan.redirectLoop ? 1 : 0) != 0;
    plan.faultRequests = numberParam(req, "faults", plan.faultRequests);
    if (req.has_param("location"))
        plan.location = req.get_param_value("location");
    return plan;
}

FaultPlan withStatusShare(const FaultPlan& plan, unsigned seed, const std::string& key, int64_t n) {
    FaultPlan result = plan;
    // An explicit status takes precedence, and a zero share code means there is nothing to pick.
    if (plan.shareStatus == 0 || plan.status != 0)
        return result;
    uint64_t draw = mix(mix(seed ^ hashText(key)) + static_cast<uint64_t>(n));
    // draw % 100 is 0..99, so a percent of 25 picks a quarter of the possible draws, 0 picks none
    // and 100 picks every request.
    if (static_cast<int>(draw % 100) < plan.sharePercent)
        result.status = plan.shareStatus;
    return result;
}

FaultPlan withoutDataFaults(const FaultPlan& plan) {
    // Starting from a default plan resets the cut, stall, range and length faults, the statuses,
    // the share and retryAfter. faultRequests goes back to -1.
    FaultPlan clean;
    clean.rate = plan.rate;
    clean.redirects = plan.redirects;
    clean.redirectLoop = plan.redirectLoop;
    clean.location = plan.location;
    return clean;
}
