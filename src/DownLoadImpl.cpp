/*
 * Drives one multi-threaded download to its end and checks finished files by digest.
 * SuperDownloadFile builds a CDownloader, starts it, then polls it each pass: it checks the
 * connection, feeds the byte count to DownloadSpeedSamples, enforces the request budget of
 * content-delivery addresses, forwards changed byte counts to the progress sink and, once the
 * downloader is stopping, waits for it and judges completeness. Every early exit goes through
 * giveUp, so the workers are stopped and waited for before a result is returned. checkDigests
 * streams the file once through OpenSSL's MD5 and, when configured, SHA-256, records the MD5 in a
 * marker file and compares.
 */
#include "src/DownLoadImpl.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/SequentialReader.h"
#include "platform/Text.h"
#include "src/CDownloader.h"
#include "src/ContentDeliveryAddress.h"
#include "src/DownloadProgressSink.h"
#include "src/InternetConnection.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"

namespace {

// The driver's pace: one look at the downloader every 10 ms (or at once when it stops).
constexpr auto kPassWait = std::chrono::milliseconds(10);
// Read size of the digest pass: 1 MiB, allocated once per check and reused for every read.
constexpr size_t kDigestChunk = 1 << 20;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A ready context for `kind`, or null when it cannot be allocated or initialised; callers treat
// null as out of memory.
DigestContext newDigest(const EVP_MD* kind) {
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (context && EVP_DigestInit_ex(context.get(), kind, nullptr) != 1)
        context.reset();
    return context;
}

// The digest as lower-case hexadecimal, two digits per byte in byte order;
// empty when it cannot be fetched or has not `bytes` bytes.
std::string finalHex(EVP_MD_CTX* context, unsigned bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest of another size than expected (16 bytes for MD5, 32 for SHA-256) is treated like a
    // failed finalisation.
    if (EVP_DigestFinal_ex(context, digest, &length) != 1 || length != bytes)
        return std::string();
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < length; ++i) {
        // Each byte gives two digits plus the terminator, hence three chars: 0x0a gives "0a".
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// Milliseconds from `earlier` to `later` on the 32-bit tick counter; negative
// when `later` was taken first.
int64_t elapsedMs(platform::Tick later, platform::Tick earlier) {
    // The difference is read as signed 32-bit, so a counter that wrapped between the two ticks
    // still gives the small gap: earlier 4294967290 and later 6 give 12.
    return static_cast<int32_t>(later - earlier);
}

// Sends the end-of-download figures under two categories; both speeds are printed with one
// decimal, so "102400.0 MB/s" appears as the lowest when no interval was measured.
void reportFigures(const DownloadInfo& info, const DownloadSpeedSamples& samples,
                   CUserLog& userLog) {
    const std::string average = averageSpeedText(info.averageBytesPerSecond());
    LOG(INFO) << " Average speed: " << average;
    userLog.AddEvent("DownloaderInfo00", "DownloadRate", average);
    userLog.AddEvent("DownloaderInfo", "TotalRequestTimes", std::to_string(info.requestTimes));
    const std::string lowest = megabytesPerSecondText(samples.lowest);
    const std::string highest = megabytesPerSecondText(samples.highest);
    userLog.AddEvent("DownloaderInfo00", "DownloadRateMin", lowest);
    userLog.AddEvent("DownloaderInfo00", "DownloadRateMax", highest);
    LOG(INFO) << " Download speed range " << lowest << " - " << highest;
}

}  // namespace

std::string megabytesPerSecondText(double megabytesPerSecond) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB/s", megabytesPerSecond);
    return text;
}

std::string averageSpeedText(int64_t bytesPerSecond) {
    // 2 000 000 bytes/s gives 1.907..., floored to 1.90 and written "1.9 MB/s".
    const double megabytes = static_cast<double>(bytesPerSecond) / 1048576.0;
    return megabytesPerSecondText(std::floor(megabytes * 100) / 100);
}

bool DownloadSpeedSamples::sample(int64_t bytes, platform::Tick tick, CUserLog& userLog) {
    if (bytes > lastBytes) {
        const int64_t elapsed = elapsedMs(tick, lastTick);
        // Two snapshots with the same tick give no interval and no division by zero; the bytes
        // still become the new baseline.
        if (elapsed > 0) {
            // Bytes become MiB and milliseconds become seconds: 2 MiB more over 500 ms gives 2 /
            // 0.5 = 4.0 MB/s.
            const double mb = (static_cast<double>(bytes - lastBytes) / 1024 / 1024) /
                              (static_cast<double>(elapsed) / 1000);
            highest = std::max(highest, mb);
            lowest = std::min(lowest, mb);
        }
        lastBytes = bytes;
        lastTick = tick;
    } else if (bytes == lastBytes) {
        // Stalled time counts from the last growth, since lastTick moves only when bytes grow; the
        // event is queued at most once per download.
        const int64_t elapsed = elapsedMs(tick, lastTick);
        if (elapsed >= CDownLoadImpl::kNoSpeedEventMs && !noSpeedSent) {
            userLog.AddEvent("DownloaderInfo00", "NoDownloadSpeed", "");
            noSpeedSent = true;
        }
        if (elapsed >= CDownLoadImpl::kNoProgressLimitMs)
            return false;
    }
    return true;
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath,
                                     const std::string& md5) {
    // Forwards with default hooks: the system clock, the shared user log, the system connection
    // check, ten workers and no announced size.
    return SuperDownloadFile(url, localPath, md5, DownloadDriverHooks());
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath,
                                     const std::string& /*md5*/, const DownloadDriverHooks& hooks) {
    platform::Clock& clock = hooks.clock ? *hooks.clock : platform::systemClock();
    CUserLog& userLog = hooks.userLog ? *hooks.userLog : CUserLog::Instance();
    auto online = [&] { return hooks.isOnline ? hooks.isOnline(url) : internetConnected(url); };
    bool contentDelivery = isContentDeliveryAddress(url);

    CDownloader downloader(url, localPath, localPath + ".xml", hooks.threadCount, clock);
    downloader.setExpectedFileSize(hooks.expectedFileSize);
    // Stops the workers and waits for them before returning the code, so none is still running
    // when the local downloader is destroyed.
    auto giveUp = [&](int result) {
        downloader.stop();
        downloader.waitUntilStopped();
        return result;
    };
    // Any set-up result other than ecSuccess is reported as kNotComplete; the downloader is still
    // stopped.
    if (downloader.downloadInit(contentDelivery) != ecSuccess)
        return giveUp(kNotComplete);
    downloader.start();
    DownloadSpeedSamples samples;
    // The first interval and the stall timer are measured from the start of the download, not from
    // tick 0.
    samples.lastTick = clock.tickCount();
    // -1 is below any byte count, so the first pass always reports progress, even at 0 bytes.
    int64_t reportedBytes = -1;
    for (;;) {
        if (!online())
            return giveUp(kOffline);
        DownloadInfo info = downloader.info();
        if (!samples.sample(info.bytes, info.tick, userLog))
            return giveUp(kNoProgress);
        // With 10 tasks the budget is 30 requests: the 31st makes the driver abandon the source;
        // plain servers have no budget.
        if (contentDelivery && info.requestTimes > 3 * downloader.taskCount()) {
            LOG(INFO) << " ---cdn fail:" << info.requestTimes << " > 3 * "
                      << downloader.taskCount();
            return giveUp(kSourceAbandoned);
        }
        if (downloader.state() == CDownloader::kStopping) {
            downloader.waitUntilStopped();
            // Refreshed only after the workers have ended, so the snapshot read below includes
            // their last writes.
            downloader.updateDownloadInfo();
            // No giveUp here: the downloader has already stopped; no figures are reported.
            if (!downloader.complete())
                return kNotComplete;
            info = downloader.info();
            // Figures are sent only when running() still holds after the wait; the result is
            // kComplete either way.
            if (downloader.running())
                reportFigures(info, samples, userLog);
            return kComplete;
        }
        DownloadProgressSink* sink = downloadProgressSink();
        // Only a changed count is forwarded, so a stalled download does not repeat itself to the
        // sink; the sink is read each pass, so setting or clearing it takes effect mid-download.
        if (sink && info.bytes != reportedBytes) {
            sink->OnDownloadProgress(info.bytes, downloader.contentLength());
            reportedBytes = info.bytes;
        }
        // Returns after kPassWait or as soon as the state changes, so a stop is noticed without
        // the full wait.
        downloader.waitForStateChange(kPassWait);
    }
}

int CDownLoadImpl::checkMD5(std::string filePath, std::string md5, std::string md5Extra,
                            std::string version) {
    // An empty SHA-256 makes checkDigests skip that digest entirely.
    return checkDigests(std::move(filePath), std::move(md5), std::move(md5Extra), std::string(),
                        std::move(version));
}

// Both digests come from one pass over the file, in fixed chunks, so memory
// does not grow with the file and it is read once. The SHA-256 is computed
// only when one is configured (it costs more than the MD5 itself).
int CDownLoadImpl::checkDigests(std::string filePath, std::string md5, std::string md5Extra,
                                std::string sha256, std::string version) {
    platform::SequentialReader file;
    // The open error code is returned as is, before any digest or marker work.
    if (const int error = file.open(filePath)) {
        LOG(INFO) << " [Error] : Error opening file " << filePath << " ErrorCode " << error;
        return error;
    }
    DigestContext md5Context = newDigest(EVP_md5());
    const bool wantSha256 = !sha256.empty();
    DigestContext sha256Context =
        wantSha256 ? newDigest(EVP_sha256()) : DigestContext(nullptr, EVP_MD_CTX_free);
    // A missing context ends the check with ENOMEM before any read.
    if (!md5Context || (wantSha256 && !sha256Context)) {
        LOG(INFO) << " CryptAcquireContext failed: " << ENOMEM;
        return ENOMEM;
    }
    std::vector<unsigned char> buffer(kDigestChunk);
    for (;;) {
        int error = 0;
        // n < 0 is a read error with its code in `error`; 0 ends the file, so an empty file goes
        // straight to finalisation and gets the digest of no bytes.
        const int64_t n = file.read(buffer.data(), buffer.size(), error);
        if (n < 0) {
            std::printf("ReadFile failed: %d\n", error);
            return error;
        }
        if (n == 0)
            break;
        const size_t bytes = static_cast<size_t>(n);
        if (EVP_DigestUpdate(md5Context.get(), buffer.data(), bytes) != 1 ||
            (wantSha256 && EVP_DigestUpdate(sha256Context.get(), buffer.data(), bytes) != 1)) {
            std::printf("CryptHashData failed: %d\n", EIO);
            return EIO;
        }
    }
    const std::string md5Text = finalHex(md5Context.get(), 16);
    const std::string sha256Text = wantSha256 ? finalHex(sha256Context.get(), 32) : std::string();
    if (md5Text.empty() || (wantSha256 && sha256Text.empty())) {
        LOG(INFO) << " CryptGetHashParam failed: " << EIO;
        return 0;
    }
    LOG(INFO) << " MD5 hash of file " << filePath << " is " << md5Text;
    // Written before any comparison, so the marker holds the computed digest even on a mismatch:
    // "8.1.0###" followed by 32 hex digits.
    platform::replaceFileAtomically(filePath + ".db", version + "###" + md5Text);
    // Exact comparison against lower-case text: an upper-case `md5` never matches, whereas the
    // SHA-256 below is lower-cased first.
    const bool md5Matches = md5Text == md5 || md5Text == md5Extra;
    if (!wantSha256) {
        LOG(INFO) << " SHA-256 check: none configured";
        return md5Matches ? 1 : 0;
    }
    LOG(INFO) << " SHA-256 hash of file " << filePath << " is " << sha256Text;
    const bool sha256Matches = sha256Text == platform::toLowerAscii(sha256);
    if (sha256Matches)
        LOG(INFO) << " SHA-256 check: matched";
    else
        LOG(INFO) << " SHA-256 check: MISMATCH, expected " << sha256;
    // With a SHA-256 configured, both digests must match for 1.
    return md5Matches && sha256Matches ? 1 : 0;
}
