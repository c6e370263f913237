// The install workflow: after Install, choose the address, download the
// product installer, verify it, run it silently, open the product page and
// leave the window on its finish page. Runs on its own thread; every control
// change is posted to the UI thread.
#include <cmath>
#include <cstdio>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/ProcessLauncher.h"
#include "platform/Text.h"
#include "platform/UrlOpener.h"
#include "src/CConfigure.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/InstallerCommandLine.h"
#include "src/Common/LanguageTable.h"
#include "src/DownLoadImpl.h"
#include "src/InstallerFileName.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"
#include "uikit/Control.h"
#include "uikit/TabLayout.h"

namespace {

// Every failed ending of the workflow returns this thread result; success returns 0.
constexpr unsigned kWorkflowFailed = static_cast<unsigned>(-1);
// Each unfinished round waits kInstallerWaitMs and then sleeps kInstallerSleepMs, about 2 s a
// round, so the whole wait lasts about two minutes.
constexpr uint32_t kInstallerWaitMs = 1000;
constexpr uint32_t kInstallerSleepMs = 1000;
constexpr int kInstallerRounds = 60;  // the wait gives up after round 61
// Longer lines are cut to this length, not rejected.
constexpr size_t kMarkerLineLimit = 259;
// ShowInstallFailed puts this text in finish_label; it is not taken from the language file.
constexpr const char* kInstallFailedText = "Install failed, please install again!";

// Minutes of a tick difference, cut to two decimals and written "%.1f".
std::string minutesText(uint32_t milliseconds) {
    // For example, 95000 ms gives 1.5833 minutes, floored to 1.58 and printed with one decimal as
    // 1.6.
    const double minutes = std::floor(milliseconds / 1000.0 / 60.0 * 100.0) / 100.0;
    char text[260];
    std::snprintf(text, sizeof text, "%.1f", minutes);
    return text;
}

// The marker's first line, at most kMarkerLineLimit characters; false when
// the marker cannot be read.
bool readMarkerLine(const std::string& path, std::string& line) {
    std::string contents;
    if (!platform::readWholeFile(path, contents))
        return false;
    // Without a newline, find returns npos, so min keeps the first 259 characters of a one-line
    // file. A trailing CR from a CRLF line is removed next.
    line = contents.substr(0, std::min(contents.find('\n'), kMarkerLineLimit));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

}  // namespace

// Static thread entry: window must be the InstallUIMainWnd that started it.
unsigned InstallUIMainWnd::InstallThreadFunc(void* window) {
    return static_cast<InstallUIMainWnd*>(window)->runInstallWorkflow();
}

// Runs on the worker thread through the address trial, download, digest check, silent install and
// product page. Each failure ends through endWorkflow(true), and t0..t3 time the stages for the
// user log.
unsigned InstallUIMainWnd::runInstallWorkflow() {
    const platform::Tick t0 = clock().tickCount();
    userLog().AddEvent("DownloaderInfo", "BeginDownload001", "");
    std::string folder;
    if (!config_ || !GetDownloadFolder(folder)) {
        userLog().AddEvent("DownloaderInfo00", "DownloaderFailed", "Unknown");
        // Message kind 8 is also failDownload's kind for a result it does not list.
        ShowMessage(8);
        endWorkflow(true);
        return kWorkflowFailed;
    }
    CConfigure& config = *config_;
    const std::string pageUrl = getPageDownloadUrl();
    // The page address joins config.downloadUrls, which also makes it a candidate for
    // downloadInstaller's retry.
    if (!pageUrl.empty())
        config.downloadUrls.push_back(pageUrl);
    const std::string chosenUrl = checkRemotePath(config.downloadUrls);
    const platform::Tick t1 = clock().tickCount();
    LOG(INFO) << " Speed-Test Totally Take " << static_cast<double>(platform::tickDiff(t1, t0))
              << " ms";
    if (chosenUrl.empty()) {
        // The trial has told the user that no address works.
        endWorkflow(true);
        return kWorkflowFailed;
    }

    const std::string installerPath = platform::joinPath(folder, GetInstallerFileName());
    keepOrClearEarlierDownload(installerPath);
    // Driver progress reaches OnDownloadProgress; downloadInstaller clears the sink afterwards.
    setDownloadProgressSink(this);
    // A configuration loaded from file deletes the installer here, even one
    // keepOrClearEarlierDownload just kept.
    if (config.loadSource == CConfigure::kFromFile) {
        LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
        clearAppData();
    }
    const int result = downloadInstaller(chosenUrl, installerPath);
    const platform::Tick t2 = clock().tickCount();
    // Download time is measured from t1, so it excludes the address trial.
    const std::string downloadMinutes = minutesText(platform::tickDiff(t2, t1));
    LOG(INFO) << " Download Totally Take " << downloadMinutes << " minutes And Send To Server";
    userLog().AddEvent("DownloaderInfo00", "DownloadTime", downloadMinutes);
    if (result != CDownLoadImpl::kComplete) {
        failDownload(result);
        return kWorkflowFailed;
    }
    if (!digestAccepted(installerPath)) {
        // Label -5 marks a rejected digest, outside the driver's -1..-4.
        userLog().AddEvent("DownloaderInfo00", "DownloaderFailed", "-5");
        ShowMessage(7);
        endWorkflow(true);
        return kWorkflowFailed;
    }
    userLog().AddEvent("DownloaderInfo00", "DownloadSuccess001", "");
    userLog().AddEvent("DownloaderInfo", "BeginInstall001", "");

    // On failure, failInstall has already ended the workflow.
    if (!runProductInstaller(installerPath))
        return kWorkflowFailed;
    // These steps follow only a successful install. The install time from t2 to t3 includes them.
    openProductPage();
    WriteInstalledLanguage();
    endWorkflow(false);
    const platform::Tick t3 = clock().tickCount();
    const std::string installMinutes = minutesText(platform::tickDiff(t3, t2));
    LOG(INFO) << " Install Totally Take " << installMinutes << " minutes And Send To Server";
    userLog().AddEvent("DownloaderInfo00", "InstalllProgramTime", installMinutes);
    return 0;
}

// An earlier download survives only when its marker names the current version
// and one of the configured digests; the marker itself is always dropped.
void InstallUIMainWnd::keepOrClearEarlierDownload(const std::string& installerPath) {
    // The marker line has the form V###H. It is kept only when V equals Software_version and the
    // lowercased H equals Md5 or Md5_extra.
    const std::string marker = installerPath + ".db";
    bool keep = false;
    std::string line;
    if (readMarkerLine(marker, line)) {
        const size_t split = line.find("###");
        const std::string version = split == std::string::npos ? "" : line.substr(0, split);
        // A line without ### gives an empty version and digest, and an empty digest is never kept.
        std::string digest = split == std::string::npos ? "" : line.substr(split + 3);
        if (version == config_->Software_version) {
            // Only the marker's digest is lowercased, so a configured value with capitals never
            // matches.
            digest = platform::toLowerAscii(digest);
            keep = !digest.empty() && (digest == config_->Md5 || digest == config_->Md5_extra);
        }
        // The marker is deleted whenever it could be read, even when the download is kept.
        platform::deleteFileIfExists(marker);
    }
    if (!keep) {
        platform::deleteFileIfExists(installerPath);
        platform::deleteFileIfExists(installerPath + ".xml");
    }
}

// The download driver on the chosen address; once, after a content-delivery
// failure (-4), on the first other address.
int InstallUIMainWnd::downloadInstaller(const std::string& chosenUrl,
                                        const std::string& installerPath) {
    DownloadDriverHooks hooks;
    hooks.clock = &clock();
    hooks.userLog = &userLog();
    hooks.expectedFileSize = config_->Filesize;
    CDownLoadImpl driver;
    // Only Md5 is given to the driver; Md5_extra is checked later in digestAccepted.
    int result = driver.SuperDownloadFile(chosenUrl, installerPath, config_->Md5, hooks);
    // Only kSourceAbandoned triggers a retry, and just one, because the loop breaks after the
    // first other address. With a single address, result stays kSourceAbandoned.
    if (result == CDownLoadImpl::kSourceAbandoned) {
        for (const std::string& url : config_->downloadUrls) {
            if (url == chosenUrl)
                continue;
            // The .xml beside the installer is removed before downloading from a new address.
            platform::deleteFileIfExists(installerPath + ".xml");
            LOG(INFO) << " Use New Url: " << url;
            result = driver.SuperDownloadFile(url, installerPath, config_->Md5, hooks);
            break;
        }
    }
    // No download runs any more: the sink must not outlive this window.
    if (downloadProgressSink() == this)
        setDownloadProgressSink(nullptr);
    return result;
}

void InstallUIMainWnd::failDownload(int result) {
    std::string label = "Unknown";
    int kind = 8;  // a result the driver does not list ends as "server unreachable"
    // The mapping is: kNotComplete gives label -1 and kind 8; kOffline gives -2 and 9; kNoProgress
    // gives -3 and 10; kSourceAbandoned gives -4 and 10.
    switch (result) {
        case CDownLoadImpl::kNotComplete:
            label = "-1";
            break;
        case CDownLoadImpl::kOffline:
            label = "-2";
            kind = 9;
            break;
        case CDownLoadImpl::kNoProgress:
            label = "-3";
            kind = 10;
            break;
        case CDownLoadImpl::kSourceAbandoned:
            label = "-4";
            kind = 10;
            break;
        default:
            break;
    }
    userLog().AddEvent("DownloaderInfo00", "DownloaderFailed", label);
    // Only a -4 ending calls addRequestTooMuchTimes.
    if (result == CDownLoadImpl::kSourceAbandoned)
        addRequestTooMuchTimes();
    ShowMessage(kind);
    endWorkflow(true);
}

// Downloaded code runs only when it matches a configured MD5 and, when the
// configuration carries one, its SHA-256; without an MD5 it cannot be checked
// and is refused.
bool InstallUIMainWnd::digestAccepted(const std::string& installerPath) {
    if (config_->Md5.empty() && config_->Md5_extra.empty()) {
        LOG(INFO) << " [Error]: no MD5 configured, the download cannot be verified";
        return false;
    }
    // Either MD5 alone lets the check run; checkDigests must return exactly 1 for acceptance.
    return CDownLoadImpl().checkDigests(installerPath, config_->Md5, config_->Md5_extra,
                                        config_->Sha256, config_->Software_version) == 1;
}

// Starts the installer and waits for it: true when it ended within the
// rounds; otherwise the install-failed ending has run.
bool InstallUIMainWnd::runProductInstaller(const std::string& installerPath) {
    InstallerCommandLineInput input;
    input.inno = IsInnoInstaller();
    input.folder = workflowInstallPath();
    // An out-of-range language index falls back to English ("1033").
    input.languageCode = installerLanguageCode(languageIndex_);
    std::string temporary;
    // Without a temporary folder, no installer log path is given.
    if (temporaryFolder(temporary))
        input.installerLog = platform::joinPath(
            temporary, installerLogName(config_->Software_name, platform::localTime()));
    const std::string commandLine = installerCommandLine(input);
    LOG(INFO) << " [Download File Path]: " << installerPath;
    LOG(INFO) << " [Start Install CmdLine]: " << commandLine;
    // The +1 counts the terminating unit. A command line that would overflow the buffer fails the
    // install instead of being cut.
    if (utf16Units(commandLine) + 1 > kInstallerCommandLineUnits) {
        LOG(INFO) << " [Error]: the install command line does not fit its buffer: "
                  << utf16Units(commandLine) << " units";
        failInstall();
        return false;
    }
    int error = 0;
    std::unique_ptr<platform::ChildHandle> child;
    // The file is made executable first. If that fails, errno becomes the error and no start is
    // tried.
    if (platform::markExecutable(installerPath))
        child = launcher().start(installerPath, platform::splitInstallerCommandLine(commandLine),
                                 std::string(), error);
    else
        error = errno;
    if (!child) {
        LOG(INFO) << " [Error]: the installer cannot be started, error " << error;
        failInstall();
        return false;
    }
    int n = 0;
    float f = 0.0f;
    while (!child->waitFor(kInstallerWaitMs)) {
        if (n > kInstallerRounds) {
            failInstall();
            return false;
        }
        // f grows by 1 a round up to 9, then closes a tenth of the gap to 10 each round: 9, 9.1,
        // 9.19. The shown 90+f therefore stays below 100 while waiting.
        f = f >= 9.0f ? f + (10.0f - f) / 10.0f : f + 1.0f;
        ShowProgress(f + 90.0f);
        clock().sleepMs(kInstallerSleepMs);
        ++n;
    }
    LOG(INFO) << " Cmd Finished, nWaitSeconds: " << n;
    // 100 is shown only once the installer has ended in time.
    ShowProgress(100.0);
    userLog().AddEvent("DownloaderInfo00", "InstallFinish001", "");
    return true;
}

// Every install failure ends here: the event, the failed text, message kind 6, then
// endWorkflow(true).
void InstallUIMainWnd::failInstall() {
    userLog().AddEvent("DownloaderInfo", "InstallFailed", "");
    ShowInstallFailed();
    ShowMessage(6);
    endWorkflow(true);
}

void InstallUIMainWnd::prepareWorkflow(const std::string& installFolder) {
    workflowInstallPath_ = installFolder;
    // A missing control leaves the page empty, and openProductPage then does nothing.
    const uikit::Control* page = findControl(productPageLabel(languageIndex_));
    workflowProductPage_ = page ? page->text() : std::string();
}

void InstallUIMainWnd::openProductPage() {
    const std::string& url = workflowProductPage_;
    if (url.empty())
        return;
    LOG(INFO) << " Open Url: " << url;
    // Only a web address goes to the opener; anything else is logged and skipped.
    if (!platform::isWebAddress(url)) {
        LOG(INFO) << " [Error]: not a web address, not opened";
        return;
    }
    urlOpener().open(url);
}

void InstallUIMainWnd::OnDownloadProgress(int64_t bytesDone, int64_t bytesTotal) {
    // The download covers 10..90 of the bar: 50 of 200 bytes gives 0.25*80+10 = 30. A total of
    // zero or less, or NaN (which !(p >= 0) catches), gives 0; anything above 100 is capped.
    float p = static_cast<float>(bytesDone) / static_cast<float>(bytesTotal) * 80.0f + 10.0f;
    if (bytesTotal <= 0 || !(p >= 0.0f))
        p = 0.0f;
    else if (p > 100.0f)
        p = 100.0f;
    ShowProgress(p);
}

void InstallUIMainWnd::clearAppData() {
    std::string folder;
    // The download folder is looked up again here, so HandleMessage can call this as well as the
    // worker; without a folder nothing is deleted.
    if (!GetDownloadFolder(folder))
        return;
    const std::string installerPath = platform::joinPath(folder, GetInstallerFileName());
    platform::deleteFileIfExists(installerPath);
    platform::deleteFileIfExists(installerPath + ".xml");
}

void InstallUIMainWnd::ShowInstallFailed() {
    // Both changes are posted so the worker does not touch the controls; a missing control is
    // skipped.
    post([this] {
        if (uikit::Control* label = findControl("finish_label"))
            label->setText(kInstallFailedText);
        if (uikit::Control* start = findControl("start_app"))
            start->setEnabled(false);
    });
}

std::string InstallUIMainWnd::GetInstallerFileName() const {
    // Empty until the configuration has loaded; otherwise the name is derived from the download
    // address and version.
    if (!config_ || config_->loadState != CConfigure::kLoaded)
        return {};
    return installerFileName(config_->Download_url, config_->Software_version);
}

std::string InstallUIMainWnd::GetProductExePath() const {
    if (!config_ || config_->loadState != CConfigure::kLoaded)
        return {};
    std::string folder = GetInstallPath();
    // Spaces and tabs are trimmed from both ends before the process name is joined, so an
    // all-blank path yields an empty folder.
    const size_t first = folder.find_first_not_of(" \t");
    const size_t last = folder.find_last_not_of(" \t");
    folder = first == std::string::npos ? std::string() : folder.substr(first, last - first + 1);
    return platform::joinPath(folder, config_->Process_name);
}

void InstallUIMainWnd::endWorkflow(bool failed) {
    if (failed)
        ShowInstallFailed();
    // This UI reset sets closeState_, so the next close quits without confirmation. kWorkflowEnded
    // then restores and recenters the window.
    post([this] {
        StopSlideTimer();
        if (auto* tabs = find<uikit::TabLayout>("main_tablayout"))
            tabs->selectItem(0);
        closeState_ = kInstallEnded;
    });
    postMessage(kWorkflowEnded);
}

bool InstallUIMainWnd::temporaryFolder(std::string& folder) const {
    // This accessor and the two below prefer an injected service and otherwise use the platform
    // default.
    return services_.tempFolder ? services_.tempFolder(folder) : platform::userTempFolder(folder);
}

platform::ProcessLauncher& InstallUIMainWnd::launcher() const {
    return services_.launcher ? *services_.launcher : platform::processLauncher();
}

platform::UrlOpener& InstallUIMainWnd::urlOpener() const {
    return services_.urlOpener ? *services_.urlOpener : platform::urlOpener();
}
