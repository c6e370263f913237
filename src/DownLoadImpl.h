// The download driver and the digest check used by the install workflow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"

class CUserLog;

// What the driver uses from its surroundings; tests replace them.
struct DownloadDriverHooks {
    platform::Clock* clock = nullptr;  // null: the system clock
    // Whether the machine is online for `url`; empty: internetConnected().
    std::function<bool(const std::string& url)> isOnline;
    CUserLog* userLog = nullptr;  // null: CUserLog::Instance()
    int threadCount = 10;
    // The file size the configuration announces (Filesize); 0: unknown. A
    // server's length far above it is refused (CDownloader::setExpectedFileSize).
    int64_t expectedFileSize = 0;
};

// The speed bookkeeping of one download: the driver feeds it every snapshot
// it looks at and reports the lowest and highest speed at the end.
struct DownloadSpeedSamples {
    int64_t lastBytes = 0;
    platform::Tick lastTick = 0;  // the driver sets it when the download starts
    bool noSpeedSent = false;
    double lowest = 102400.0;  // MB/s; stays so when no interval was ever measured
    double highest = 0.0;      // MB/s

    // More bytes than last time: an interval of positive length gives a speed
    // that moves the lowest and highest; either way the snapshot becomes the
    // last one. The same bytes: queues "NoDownloadSpeed" (once) after 3 s
    // without progress and returns false after 30 s. Fewer bytes: nothing.
    bool sample(int64_t bytes, platform::Tick tick, CUserLog& userLog);
};

// "%.1f MB/s".
std::string megabytesPerSecondText(double megabytesPerSecond);
// The "DownloadRate" label: bytes per second / 1 048 576, truncated to two
// decimals, then written "%.1f MB/s" (1 300 000 gives 1.23, "1.2 MB/s").
std::string averageSpeedText(int64_t bytesPerSecond);

class CDownLoadImpl {
  public:
    // Result codes of SuperDownloadFile.
    static constexpr int kComplete = 1;
    static constexpr int kNotComplete = -1;  // set-up failed, or stopped short of the length
    static constexpr int kOffline = -2;
    static constexpr int kNoProgress = -3;       // no progress for 30 s
    static constexpr int kSourceAbandoned = -4;  // content-delivery address over its request budget

    static constexpr uint32_t kNoSpeedEventMs = 3000;
    static constexpr uint32_t kNoProgressLimitMs = 30000;

    // Downloads `url` into `localPath` (task-info file: localPath + ".xml")
    // with ten workers, reporting progress to downloadProgressSink() and the
    // speed figures as usage events. Returns only when the download has ended;
    // the task-info file is saved on every path. `md5` is not used here.
    int SuperDownloadFile(const std::string& url, const std::string& localPath,
                          const std::string& md5);
    int SuperDownloadFile(const std::string& url, const std::string& localPath,
                          const std::string& md5, const DownloadDriverHooks& hooks);

    // Computes the MD5 of `filePath` (streamed), writes "<version>###<digest>"
    // to filePath + ".db" and returns 1 when the lower-case hex digest equals
    // `md5` or `md5Extra` exactly, 0 when it equals neither, or the system
    // error code (errno) of the step that failed (the marker file is then not
    // written). The same as checkDigests without a SHA-256.
    int checkMD5(std::string filePath, std::string md5, std::string md5Extra, std::string version);

    // checkMD5 with the SHA-256 computed in the same pass over the file: when
    // `sha256` is not empty, the result is 1 only when the file's SHA-256
    // equals it (letter case ignored) as well as the MD5 rule holding. After
    // the MD5 line the run log gets " SHA-256 check: none configured", or
    // " SHA-256 hash of file <path> is <digest>" and then " SHA-256 check:
    // matched" or " SHA-256 check: MISMATCH, expected <sha256>".
    int checkDigests(std::string filePath, std::string md5, std::string md5Extra,
                     std::string sha256, std::string version);
};
