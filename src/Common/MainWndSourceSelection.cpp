// Choosing the download address: a short download trial over the candidate
// addresses, the extra address published on the product's download page, the
// counter that keeps content-delivery addresses out after repeated failures,
// and the download folder the trial and the real download share.
#include <memory>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Text.h"
#include "platform/UrlOpener.h"
#include "src/CConfigure.h"
#include "src/CDownloader.h"
#include "src/CLibcurlTool.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/ContentDeliveryAddress.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"

namespace {

constexpr const char* kCdnCounterName = "RequestTooMuchTimes";
constexpr int kTrialTicks = 8;
constexpr uint32_t kTrialTickMs = 1000;
constexpr int kTrialThreads = 3;
constexpr double kTrialShare = 10.0;
constexpr int64_t kPageLimit = 200000;
constexpr const char* kPageAttribute = "data-dl-url='";

// The bytes the trial downloader has written so far. Its statistics count
// one extra byte per task, so a candidate that sent nothing would look alive.
// Read while the workers run: the task list is fixed once downloadInit has
// made it (on this thread), and each position is an atomic.
int64_t deliveredBytes(CDownloader& downloader) {
    int64_t sum = 0;
    for (const auto& task : downloader.taskManager().tasks()) {
        const int64_t end = std::min(task->DownloadedPos.load(), task->limit());
        if (end > task->StartPos)
            sum += end - task->StartPos;
    }
    return sum;
}

void deleteScratch(const std::string& scratch, const std::string& taskInfo) {
    platform::deleteFileIfExists(scratch);
    platform::deleteFileIfExists(taskInfo);
}

}  // namespace

std::string InstallUIMainWnd::checkRemotePath(std::vector<std::string> list) {
    const bool forbid = isForbidCDN();
    LOG(INFO) << " isForbidCDN: " << (forbid ? 1 : 0);
    const double count = static_cast<double>(list.size());
    int best = -1;
    int64_t bestBytes = 0;
    int index = 0;
    for (const std::string& candidate : list) {
        std::string folder;
        if (!GetDownloadFolder(folder))
            return {};
        const std::string scratch = platform::joinPath(folder, "temp");
        const std::string taskInfo = scratch + ".xml";
        const bool isCdn = isContentDeliveryAddress(candidate);
        if (isCdn && forbid) {
            ++index;
            continue;
        }
        // A trial interrupted by an earlier crash must not resume here.
        deleteScratch(scratch, taskInfo);
        auto downloader =
            std::make_unique<CDownloader>(candidate, scratch, taskInfo, kTrialThreads, clock());
        if (downloader->downloadInit(isCdn) != ecSuccess) {
            // The control thread saves its task-info file as it stops.
            downloader->stop();
            downloader->waitUntilStopped();
            deleteScratch(scratch, taskInfo);
            ++index;
            continue;
        }
        downloader->start();
        for (int tick = 1; tick <= kTrialTicks; ++tick) {
            clock().sleepMs(kTrialTickMs);
            const float p =
                static_cast<float>((tick / static_cast<double>(kTrialTicks) * kTrialShare) / count +
                                   index * kTrialShare / count);
            ShowProgress(p);
        }
        const int64_t bytes = deliveredBytes(*downloader);
        downloader->stop();
        downloader->waitUntilStopped();
        downloader.reset();
        LOG(INFO) << " UrlDownloaded " << index << " " << bytes;
        if (bytes > bestBytes) {
            bestBytes = bytes;
            best = index;
        }
        deleteScratch(scratch, taskInfo);
        ShowProgress(static_cast<float>((index + 1) * kTrialShare / count));
        ++index;
    }
    if (best != -1) {
        userLog().AddEvent("DownloaderInfo", "UrlUsed",
                           std::string(1, static_cast<char>('1' + best)));
        LOG(INFO) << " UrlUsed " << best << " " << list[best];
        return list[best];
    }
    LOG(INFO) << " checkRemotePath fail: " << -1;
    ShowMessage(8);
    return {};
}

std::string InstallUIMainWnd::getPageDownloadUrl() {
    const std::string page = config_ ? config_->Cnet_download_url : std::string();
    if (page.empty())
        return {};
    std::string body;
    CLibcurlTool().requestBody(page, 0, kPageLimit, body);
    const size_t found = body.find(kPageAttribute);
    if (found == std::string::npos)
        return {};
    const size_t open = body.find('\'', found);
    const size_t close = body.find('\'', open + 1);
    if (close == std::string::npos)
        return {};
    const std::string address = body.substr(open + 1, close - open - 1);
    // Only a web address may join the candidates.
    if (address.empty() || !platform::isWebAddress(address))
        return {};
    std::string headers;
    if (CLibcurlTool().requestHeaders(address, headers) != CURLE_OK)
        return {};
    return address;
}

bool InstallUIMainWnd::isForbidCDN() {
    std::string value;
    if (!ReadUninstallValue(kCdnCounterName, value))
        return false;
    return platform::atolRule(value) > 3;
}

bool InstallUIMainWnd::addRequestTooMuchTimes() {
    std::string value;
    int n = 1;
    if (ReadUninstallValue(kCdnCounterName, value)) {
        n = platform::atolRule(value);
        n = n < 1 ? 1 : n + 1;
    }
    // The value holds one character: past 10 (":") it would leave the digits.
    if (n > 10)
        n = 10;
    // One character, '0' + n: a count of 10 writes ":", which reads back as 0.
    return WriteUninstallValue(kCdnCounterName, std::string(1, static_cast<char>('0' + n)));
}

bool InstallUIMainWnd::GetDownloadFolder(std::string& folder) {
    // Without a product name the folder would be the temporary folder itself.
    if (!config_ || config_->Software_name.empty())
        return false;
    std::string temporary;
    const bool known = services_.tempFolder ? services_.tempFolder(temporary)
                                            : platform::userTempFolder(temporary);
    if (!known)
        return false;
    const std::string candidate =
        platform::joinPath(platform::longPathForm(temporary), config_->Software_name);
    std::string why;
    if (!platform::makePrivateFolder(candidate, why)) {
        LOG(INFO) << " [Error]: download folder " << candidate << ": " << why;
        return false;
    }
    folder = candidate;
    return true;
}
