// Per-TCP-connection bandwidth limits. Each connection gets one bucket that
// starts empty (no initial burst) and lasts across the keep-alive requests of
// that connection, so small range requests cannot slip under the limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TokenBucket {
  public:
    explicit TokenBucket(double bytesPerSecond);

    // Blocks until `bytes` may be sent at the bucket's rate. A connection is
    // served by one request at a time, but the lock keeps misuse safe.
    void take(size_t bytes);

    double rate() const { return rate_; }

    // When bytes were last taken (or the bucket made).
    std::chrono::steady_clock::time_point lastActivity();

  private:
    using Clock = std::chrono::steady_clock;
    std::mutex lock_;
    double rate_;
    double tokens_ = 0;  // may go negative: the debt is paid by sleeping
    Clock::time_point last_;
};

// The buckets of all live connections, keyed by the client's address and port.
class ConnectionBuckets {
  public:
    // The bucket of the connection `peer` ("address:port") at `rate` bytes/s.
    // A bucket idle longer than `idleLimit` (more than the server's
    // keep-alive time) belongs to a closed connection whose port was reused:
    // it is replaced by a fresh, empty one.
    std::shared_ptr<TokenBucket> bucketFor(const std::string& peer, double rate,
                                           std::chrono::seconds idleLimit);

  private:
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<TokenBucket>> entries_;
};
