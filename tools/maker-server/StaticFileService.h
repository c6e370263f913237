// Static files under a root folder, with byte ranges (206 + Content-Range,
// HEAD, 416 past the end) and the faults a request asks for (FaultPlan.h).
// Also answers GET /_stats with the bytes and requests served so far.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "tools/maker-server/FaultPlan.h"
#include "tools/maker-server/TokenBucket.h"

class StaticFileService {
  public:
    // `scheme` ("http" or "https") is used to build absolute redirect targets.
    // The service must outlive every server it is registered on.
    StaticFileService(std::string root, FaultPlan defaults, unsigned seed);

    // Adds GET/HEAD of /_stats and of every file. Register other services first:
    // the file handler matches every path.
    void registerOn(httplib::Server& server, const std::string& scheme);

  private:
    void serveFile(const httplib::Request& req, httplib::Response& res, const std::string& scheme);
    void serveStats(httplib::Response& res);
    FaultPlan planFor(const httplib::Request& req);
    int64_t randomCut(int64_t max);

    std::string root_;
    FaultPlan defaults_;
    unsigned seed_;
    ConnectionBuckets buckets_;
    std::atomic<int64_t> requests_{0};
    std::shared_ptr<std::atomic<int64_t>> bodyBytes_;
    std::mutex lock_;  // guards the two members below
    std::map<std::string, int64_t> requestsByTarget_;
    std::mt19937_64 random_;
};
