#include "tools/maker-server/FaultPlan.h"

#include <cstdlib>

namespace {

int64_t numberParam(const httplib::Request& req, const char* name, int64_t fallback) {
    if (!req.has_param(name))
        return fallback;
    return std::strtoll(req.get_param_value(name).c_str(), nullptr, 10);
}

}  // namespace

FaultPlan readFaultPlan(const httplib::Request& req, const FaultPlan& defaults) {
    FaultPlan plan = defaults;
    plan.cutAfter = numberParam(req, "cut", plan.cutAfter);
    plan.cutRandomMax = numberParam(req, "cutrandom", plan.cutRandomMax);
    plan.stallSeconds = static_cast<int>(numberParam(req, "stall", plan.stallSeconds));
    plan.rate = static_cast<double>(numberParam(req, "rate", static_cast<int64_t>(plan.rate)));
    plan.ignoreRange = numberParam(req, "norange", plan.ignoreRange ? 1 : 0) != 0;
    plan.rangeShift = numberParam(req, "rangeshift", plan.rangeShift);
    plan.announcedLength = numberParam(req, "length", plan.announcedLength);
    plan.status = static_cast<int>(numberParam(req, "status", plan.status));
    plan.redirects = static_cast<int>(numberParam(req, "redirect", plan.redirects));
    plan.redirectLoop = numberParam(req, "loop", plan.redirectLoop ? 1 : 0) != 0;
    plan.faultRequests = numberParam(req, "faults", plan.faultRequests);
    if (req.has_param("location"))
        plan.location = req.get_param_value("location");
    return plan;
}

FaultPlan withoutDataFaults(const FaultPlan& plan) {
    FaultPlan clean;
    clean.rate = plan.rate;
    clean.redirects = plan.redirects;
    clean.redirectLoop = plan.redirectLoop;
    clean.location = plan.location;
    return clean;
}
