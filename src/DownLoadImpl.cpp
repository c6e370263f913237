#include "src/DownLoadImpl.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Files.h"
#include "platform/UniqueFd.h"
#include "src/CDownloader.h"
#include "src/DownloadProgressSink.h"
#include "src/InternetConnection.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"

namespace {

// The driver's pace: one look at the downloader every 10 ms (or at once when it stops).
constexpr auto kPassWait = std::chrono::milliseconds(10);
constexpr size_t kDigestChunk = 1 << 20;

bool isContentDeliveryAddress(const std::string& url) {
    return url.find("cdn") != std::string::npos || url.find("dl.") != std::string::npos;
}

// Milliseconds from `earlier` to `later` on the 32-bit tick counter; negative
// when `later` was taken first.
int64_t elapsedMs(platform::Tick later, platform::Tick earlier) {
    return static_cast<int32_t>(later - earlier);
}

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
    const double megabytes = static_cast<double>(bytesPerSecond) / 1048576.0;
    return megabytesPerSecondText(std::floor(megabytes * 100) / 100);
}

bool DownloadSpeedSamples::sample(int64_t bytes, platform::Tick tick, CUserLog& userLog) {
    if (bytes > lastBytes) {
        const int64_t elapsed = elapsedMs(tick, lastTick);
        if (elapsed > 0) {
            const double mb = (static_cast<double>(bytes - lastBytes) / 1024 / 1024) /
                              (static_cast<double>(elapsed) / 1000);
            highest = std::max(highest, mb);
            lowest = std::min(lowest, mb);
        }
        lastBytes = bytes;
        lastTick = tick;
    } else if (bytes == lastBytes) {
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
    return SuperDownloadFile(url, localPath, md5, DownloadDriverHooks());
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath,
                                     const std::string& /*md5*/, const DownloadDriverHooks& hooks) {
    platform::Clock& clock = hooks.clock ? *hooks.clock : platform::systemClock();
    CUserLog& userLog = hooks.userLog ? *hooks.userLog : CUserLog::Instance();
    auto online = [&] { return hooks.isOnline ? hooks.isOnline(url) : internetConnected(url); };
    bool contentDelivery = isContentDeliveryAddress(url);

    CDownloader downloader(url, localPath, localPath + ".xml", hooks.threadCount, clock);
    auto giveUp = [&](int result) {
        downloader.stop();
        downloader.waitUntilStopped();
        return result;
    };
    if (downloader.downloadInit(contentDelivery) != ecSuccess)
        return giveUp(kNotComplete);
    downloader.start();
    DownloadSpeedSamples samples;
    samples.lastTick = clock.tickCount();
    int64_t reportedBytes = -1;
    for (;;) {
        if (!online())
            return giveUp(kOffline);
        DownloadInfo info = downloader.info();
        if (!samples.sample(info.bytes, info.tick, userLog))
            return giveUp(kNoProgress);
        if (contentDelivery && info.requestTimes > 3 * downloader.taskCount()) {
            LOG(INFO) << " ---cdn fail:" << info.requestTimes << " > 3 * "
                      << downloader.taskCount();
            return giveUp(kSourceAbandoned);
        }
        if (downloader.state() == CDownloader::kStopping) {
            downloader.waitUntilStopped();
            downloader.updateDownloadInfo();
            info = downloader.info();
            if (info.bytes < downloader.contentLength())
                return kNotComplete;
            if (downloader.running())
                reportFigures(info, samples, userLog);
            return kComplete;
        }
        DownloadProgressSink* sink = downloadProgressSink();
        if (sink && info.bytes != reportedBytes) {
            sink->OnDownloadProgress(info.bytes, downloader.contentLength());
            reportedBytes = info.bytes;
        }
        downloader.waitForStateChange(kPassWait);
    }
}

int CDownLoadImpl::checkMD5(std::string filePath, std::string md5, std::string md5Extra,
                            std::string version) {
    platform::UniqueFd file(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        int error = errno;
        LOG(INFO) << " [Error] : Error opening file " << filePath << " ErrorCode " << error;
        return error;
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context) {
        LOG(INFO) << " CryptAcquireContext failed: " << ENOMEM;
        return ENOMEM;
    }
    if (EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return ENOSYS;
    std::vector<unsigned char> buffer(kDigestChunk);
    for (;;) {
        ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int error = errno;
            std::printf("ReadFile failed: %d\n", error);
            return error;
        }
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(n)) != 1) {
            std::printf("CryptHashData failed: %d\n", EIO);
            return EIO;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1 || digestLength != 16) {
        LOG(INFO) << " CryptGetHashParam failed: " << EIO;
        return 0;
    }
    char hex[33];
    for (unsigned i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    std::string digestText(hex, 32);
    LOG(INFO) << " MD5 hash of file " << filePath << " is " << digestText;
    platform::replaceFileAtomically(filePath + ".db", version + "###" + digestText);
    return digestText == md5 || digestText == md5Extra ? 1 : 0;
}
