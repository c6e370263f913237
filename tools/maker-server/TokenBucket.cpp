/*
 * Limits sending speed: take charges bytes and sleeps off any debt, and ConnectionBuckets keeps
 * one bucket per peer, dropping idle ones.
 */
#include "tools/maker-server/TokenBucket.h"

#include <algorithm>
#include <thread>

namespace {
// Unused allowance is capped at this much sending time, so an idle
// connection cannot save up a burst.
constexpr double kMaxSavedSeconds = 0.05;
}  // namespace

TokenBucket::TokenBucket(double bytesPerSecond) : rate_(bytesPerSecond), last_(Clock::now()) {}

void TokenBucket::take(size_t bytes) {
    Clock::time_point wakeAt;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // The refill is capped at 50 ms of sending, for example at most 5000 bytes at 100000 B/s.
        tokens_ = std::min(tokens_ + elapsed * rate_, rate_ * kMaxSavedSeconds);
        tokens_ -= static_cast<double>(bytes);
        if (tokens_ >= 0)
            return;
        wakeAt = now + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(-tokens_ / rate_));
    }
    // Taking 65536 bytes from an empty bucket at 100000 B/s sleeps about 0.66 s outside the lock;
    // later callers inherit the debt.
    std::this_thread::sleep_until(wakeAt);
}

std::chrono::steady_clock::time_point TokenBucket::lastActivity() {
    std::lock_guard<std::mutex> guard(lock_);
    return last_;
}

std::shared_ptr<TokenBucket> ConnectionBuckets::bucketFor(const std::string& peer, double rate,
                                                          std::chrono::seconds idleLimit) {
    std::lock_guard<std::mutex> guard(lock_);
    auto now = std::chrono::steady_clock::now();
    // Idle buckets of other peers are evicted, and the caller's own bucket is checked below.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first != peer && now - it->second->lastActivity() > idleLimit)
            it = entries_.erase(it);
        else
            ++it;
    }
    std::shared_ptr<TokenBucket>& bucket = entries_[peer];
    // A changed rate or a long idle gap starts a fresh bucket.
    if (!bucket || bucket->rate() != rate || now - bucket->lastActivity() > idleLimit)
        bucket = std::make_shared<TokenBucket>(rate);
    return bucket;
}
