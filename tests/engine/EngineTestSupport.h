// Helpers shared by the engine's tests: random files and their digests, the
// run log captured to a file, and a clock that runs faster than real time.
#pragma once

#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "src/support/Logging.h"
#include "src/support/RunLogSetup.h"

namespace engine_test {

// Writes `size` pseudo-random bytes (from `seed`) to `path`.
inline void writeRandomFile(const std::string& path, int64_t size, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block(65536, '\0');
    for (int64_t left = size; left > 0;) {
        for (char& c : block)
            c = static_cast<char>(random());
        auto n = static_cast<std::streamsize>(std::min<int64_t>(left, block.size()));
        out.write(block.data(), n);
        left -= n;
    }
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string digestHex(const std::string& data, const EVP_MD* kind) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, kind, nullptr);
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

inline std::string md5Hex(const std::string& data) {
    return digestHex(data, EVP_md5());
}

inline std::string sha256Hex(const std::string& data) {
    return digestHex(data, EVP_sha256());
}

inline std::string fileMd5(const std::string& path) {
    return md5Hex(readFile(path));
}

// Sends the logger "default" to `path` (and nowhere else) while alive.
class LogCapture {
  public:
    explicit LogCapture(std::string path) : path_(std::move(path)) {
        el::Configurations settings;
        settings.setToDefault();
        settings.set(el::Level::Global, el::ConfigurationType::Format, support::kRunLogLineFormat);
        settings.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "false");
        settings.set(el::Level::Global, el::ConfigurationType::ToFile, "true");
        settings.set(el::Level::Global, el::ConfigurationType::Filename, path_);
        el::Loggers::reconfigureLogger("default", settings);
    }
    ~LogCapture() {
        el::Configurations settings;
        settings.setToDefault();
        settings.set(el::Level::Global, el::ConfigurationType::ToFile, "false");
        el::Loggers::reconfigureLogger("default", settings);
    }
    std::string text() const {
        el::Loggers::flushAll();
        return readFile(path_);
    }
    size_t count(const std::string& needle) const {
        std::string all = text();
        size_t n = 0;
        for (size_t at = all.find(needle); at != std::string::npos;
             at = all.find(needle, at + needle.size()))
            ++n;
        return n;
    }

  private:
    std::string path_;
};

// Real time multiplied by `factor`: the engine's 3 s and 30 s rules pass in
// a fraction of the time, while the order of events stays real.
class ScaledClock : public platform::Clock {
  public:
    explicit ScaledClock(uint32_t factor)
        : factor_(factor), start_(std::chrono::steady_clock::now()) {}
    platform::Tick tickCount() override {
        auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start_);
        return static_cast<platform::Tick>(real.count() * factor_ + 1);
    }
    void sleepMs(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::microseconds(milliseconds * 1000ull / factor_));
    }

  private:
    uint32_t factor_;
    std::chrono::steady_clock::time_point start_;
};

// A clock that never waits: each sleep is recorded and moves the tick
// counter on by its length. For code whose pauses a test checks, not waits for.
class SleepRecordingClock : public platform::Clock {
  public:
    platform::Tick tickCount() override {
        std::lock_guard<std::mutex> guard(lock_);
        return now_;
    }
    void sleepMs(uint32_t milliseconds) override {
        std::lock_guard<std::mutex> guard(lock_);
        sleeps_.push_back(milliseconds);
        now_ += milliseconds;
    }
    std::vector<uint32_t> sleeps() const {
        std::lock_guard<std::mutex> guard(lock_);
        return sleeps_;
    }

  private:
    mutable std::mutex lock_;
    platform::Tick now_ = 1;
    std::vector<uint32_t> sleeps_;
};

}  // namespace engine_test
