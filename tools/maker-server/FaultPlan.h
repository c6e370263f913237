// The faults one request asks for, read from its query parameters, with the
// server's command-line defaults underneath. Every field at its zero value
// means "behave normally".
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

struct FaultPlan {
    int64_t cutAfter = -1;         // cut=N: close the connection after N body bytes
    int64_t cutRandomMax = 0;      // cutrandom=M: cut after a random 1..M body bytes
    int stallSeconds = 0;          // stall=S: send the headers, then nothing for S seconds
    double rate = 0;               // rate=R: R bytes/s per TCP connection (0 = unlimited)
    bool ignoreRange = false;      // norange=1: answer 200 with the whole file
    int64_t rangeShift = 0;        // rangeshift=K: answer 206 for a range starting K bytes later
    int64_t announcedLength = -1;  // length=N: announce Content-Length N whatever the body
    int status = 0;                // status=404|500|...: answer with that status and a short body
    int shareStatus = 0;           // statusshare=C:P: answer status C ...
    int sharePercent = 0;          // ... to a seeded random P percent of requests
    std::string retryAfter;        // retryafter=S: a status answer carries "Retry-After: S"
    int redirects = 0;           // redirect=N: redirect N times (absolute Location) before serving
    bool redirectLoop = false;   // loop=1: redirect to the same address forever
    std::string location;        // location=URL: redirect (302) to exactly that address
    int64_t faultRequests = -1;  // faults=K: the faults above apply to the first K requests only
};

// Reads the plan of `req`, starting from `defaults`. Unknown parameters are ignored.
FaultPlan readFaultPlan(const httplib::Request& req, const FaultPlan& defaults);

// The plan with `status` set when the status share picks the `n`-th request
// (1-based) of one method and target (`key`). The pick depends only on
// `seed`, `key` and `n`, so a repeated run meets the same answers whatever
// other requests arrive in between.
FaultPlan withStatusShare(const FaultPlan& plan, unsigned seed, const std::string& key, int64_t n);

// Drops the data faults (cut, stall, range faults, length, statuses) and keeps
// the rate and the redirects, for requests past the `faults` budget.
FaultPlan withoutDataFaults(const FaultPlan& plan);
