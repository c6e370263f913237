// The installer's main window: the skinned start, settings, progress and
// finish pages, the product configuration it owns, the user's commands, the
// host checks, the languages and the install workflow.
//
// The members are split by job, one source file each:
//   InstallUIMainWnd.cpp        construction, set-up (InitWindow), paths
//   MainWndCommands.cpp         notifications, clicks, panel, window messages, progress
//   MainWndHostChecks.cpp       running product, disk space, folder, services, uninstall values
//   MainWndLanguage.cpp         ApplyLanguage, the language list, installed language
//   MainWndRegion.cpp           DetectRegion
//   MainWndMessages.cpp         ShowMessage
//   MainWndInstallFlow.cpp      InstallThreadFunc and its helpers
//   MainWndSourceSelection.cpp  the download-source trial, the page address, the CDN counter
//   MainWndSlideShow.cpp        the progress page's slide show
//
// Threads: everything runs on the UI thread except InstallThreadFunc and what
// it calls (marked "workflow thread"), which hand every control change to the
// UI thread with post() and never wait for it, and ShowMessage, which may be
// called from the workflow thread and then waits for the user's answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/ConfigLabelSource.h"
#include "src/DownloadProgressSink.h"
#include "uikit/Window.h"

class CConfigure;
class CUserLog;
class CSlideAnimation;
namespace platform {
class Clock;
class RegistryStore;
class ProcessSnapshot;
class DiskSpace;
class ServiceManager;
class ProcessLauncher;
class UrlOpener;
}  // namespace platform
namespace uikit {
class Combo;
class Container;
class Control;
class Edit;
class Label;
class Option;
class Progress;
class TabLayout;
class CheckBox;
class SkinSource;
}  // namespace uikit

class InstallUIMainWnd;
class MessageBoxWnd;

// What the main window takes from the machine and the rest of the program.
// Every pointer may be left null: the process's real service is used then.
// Tests replace them.
struct MainWndServices {
    CUserLog* userLog = nullptr;                  // CUserLog::Instance()
    platform::Clock* clock = nullptr;             // platform::systemClock()
    platform::RegistryStore* registry = nullptr;  // platform::registryStore()
    platform::ProcessSnapshot* processes = nullptr;
    platform::DiskSpace* diskSpace = nullptr;
    platform::ServiceManager* services = nullptr;
    platform::ProcessLauncher* launcher = nullptr;
    platform::UrlOpener* urlOpener = nullptr;
    // The user's interface language as a Windows language identifier;
    // empty: platform::userUiLanguage().
    std::function<uint16_t()> uiLanguage;
    // The program-files folder; empty: platform::programFilesFolder().
    std::function<std::string()> programFilesFolder;
    // The user's temporary folder (false when unknown); empty: platform::userTempFolder.
    std::function<bool(std::string&)> tempFolder;
    // Asks the configuration server; false: set-up goes straight to the
    // embedded configuration (tests that must not reach a server).
    bool queryServer = true;
    // Starts the install workflow; empty: a detached thread running
    // InstallThreadFunc. Tests replace it to drive the workflow themselves.
    std::function<void(InstallUIMainWnd&)> startWorkflow;
    // Runs the launch splash for `commandLine`; empty: CAlientWnd. The
    // default never returns (the process ends inside it).
    std::function<void(InstallUIMainWnd&, const std::string& commandLine)> startProduct;
};

class InstallUIMainWnd : public uikit::Window, public ConfigLabelSource, public DownloadProgressSink {
  public:
    static constexpr const char* kClassName = "BRACKWELL_UI_Frame";
    static constexpr const char* kTitle = "Copperleaf Salvage Setup";
    static constexpr const char* kSkinFile = "InstallMainWnd.xml";
    static constexpr const char* kDefaultFolderName = "Copperleaf Salvage";
    static constexpr int kWidth = 650;
    static constexpr int kClosedHeight = 360;
    static constexpr int kOpenHeight = 560;
    static constexpr int kSlideTimerId = 2000;
    // Window messages, as posted closures (see postMessage).
    static constexpr int kShowLinks = 1025;       // WM_USER+1
    static constexpr int kWorkflowEnded = 1026;   // WM_USER+2
    static constexpr int kQuit = 1027;            // WM_USER+3
    static constexpr int kClearDownload = 1028;   // WM_USER+4
    // Close states.
    static constexpr int kInstallEnded = 1;
    static constexpr int kInstallNotEnded = 2;

    InstallUIMainWnd(uikit::Host& host, const uikit::SkinSource& skin, MainWndServices services = {});
    ~InstallUIMainWnd() override;

    // Builds the window from the skin (InitWindow runs inside), hidden.
    // Returns 1, or 0 when the markup cannot be built.
    int Create();

    // ---- set-up (InstallUIMainWnd.cpp) ----
    // The installation folder as the path box states it, "/" kept as the
    // separator; the product folder name appended unless it is already part of it.
    std::string GetInstallPath() const;
    // The working folder <temp>/<Software_name>, created; false (outputs
    // unchanged) when the configuration is not loaded or there is no temporary folder.
    bool GetTempProductDir(std::string& folder, std::string& name, std::string& address);
    // 0: the number of slide dots, 1: 650, 2: 300, otherwise 0.
    int GetSlideMetric(int kind) const;
    // Paints every slide dot's state onto `cr` (the slide show draws first).
    void PaintSlideOptions(cairo_t* cr);
    int GetSoftwareId() const;
    // ConfigLabelSource: the embedded configuration from the window's own labels.
    bool labelText(const std::string& name, std::string& text) const override;

    // ---- commands (MainWndCommands.cpp) ----
    void notify(const uikit::Notification& n) override;
    void OnClick(const uikit::Notification& n);
    void OnItemSelect(const uikit::Notification& n);
    void OnSelectChanged(const uikit::Notification& n);
    void OnHeaderClick(const uikit::Notification& n);
    void StartInstall();
    void BrowseInstallFolder();
    void StartProduct();
    // The system close command (Alt+F4): quits at once.
    void OnSysCommandClose();
    // Enter: false, Escape: true; neither does anything.
    bool ResponseDefaultKeyEvent(uikit::Key key);
    void ResizeForSettings(bool open);
    void StopSlideTimer();
    // Hands message `message` (kShowLinks ... kClearDownload) to the UI thread. Any thread.
    void postMessage(int message);
    // What the message does, on the UI thread.
    void HandleMessage(int message);
    // The progress label and bar at `percent` (label formatted with the
    // double, bar cut to an integer). Any thread: posted to the UI thread.
    void ShowProgress(double percent);

    // ---- host checks (MainWndHostChecks.cpp) ----
    bool AppIsRunning();
    bool PrepareInstallDir();
    bool CheckDiskSpace();
    bool IsPathPendingRename(const std::string& folder);
    int StopProductService();
    bool UpdateDiskSpaceLabels(const std::string& folder);
    bool ReadUninstallValue(const std::string& valueName, std::string& text);
    bool WriteUninstallValue(const std::string& valueName, const std::string& text);

    // ---- languages and region (MainWndLanguage.cpp, MainWndRegion.cpp) ----
    int ApplyLanguage();
    bool WriteInstalledLanguage();
    bool IsInnoInstaller() const;
    void DetectRegion();

    // ---- message box (MainWndMessages.cpp) ----
    // Opens the message box of `kind` over this window and returns when it is
    // answered (some answers end the process). Any thread: from another
    // thread the UI thread runs the dialog while the caller waits.
    void ShowMessage(int kind);
    // The message box open over this window (the latest when they nest), or
    // null. UI thread.
    MessageBoxWnd* messageBox() const { return messageBox_; }

    // ---- install workflow (MainWndInstallFlow.cpp), workflow thread ----
    static unsigned InstallThreadFunc(void* window);
    void OnDownloadProgress(int64_t bytesDone, int64_t bytesTotal) override;
    void clearAppData();
    void ShowInstallFailed();
    std::string GetInstallerFileName() const;
    std::string GetProductExePath() const;
    // What the workflow needs from the controls, handed over on the UI thread
    // before it starts, so the workflow never reads a control: the folder it
    // installs into (GetInstallPath() as it stood when Install was pressed)
    // and the product page of the current language.
    void prepareWorkflow(const std::string& installFolder);
    const std::string& workflowInstallPath() const { return workflowInstallPath_; }

    // ---- download sources (MainWndSourceSelection.cpp), workflow thread ----
    std::string checkRemotePath(std::vector<std::string> list);
    std::string getPageDownloadUrl();
    bool isForbidCDN();
    bool addRequestTooMuchTimes();
    bool GetDownloadFolder(std::string& folder);

    // ---- slide show (MainWndSlideShow.cpp) ----
    void StartSlideShow();
    void OnSlideTimer();

    // ---- state read by the other windows and by tests ----
    CConfigure* configuration() const { return config_.get(); }
    int languageIndex() const { return languageIndex_; }
    void setLanguageIndex(int index) { languageIndex_ = index; }
    int closeState() const { return closeState_; }
    // The workflow's end sets kInstallEnded; tests set it to reach that state.
    void setCloseState(int state) { closeState_ = state; }
    int slidePeriod() const { return slidePeriod_; }
    int slideState() const { return slideState_; }
    const std::string& progressFormat() const { return progressFormat_; }
    const std::string& productFolderName() const { return productFolderName_; }
    const std::string& installFolder() const { return installFolder_; }
    float freeSpace() const { return freeSpace_; }
    const std::vector<uikit::Option*>& slideDots() const { return slideDots_; }
    const MainWndServices& services() const { return services_; }
    CUserLog& userLog() const;
    platform::Clock& clock() const;
    platform::RegistryStore& registry() const;
    const uikit::SkinSource& skin() const { return skin_; }
    // The settings panel's two openers (process-wide in the design; per window here).
    bool buttonPanelFlag() const { return buttonPanelFlag_; }
    bool linkPanelFlag() const { return linkPanelFlag_; }

  protected:
    void initWindow() override;
    void onTimer(int id) override;
    void onCloseRequest() override;
    void onPainted(cairo_t* cr, const uikit::Rect& dirty) override;

  private:
    void InitWindow();
    void findControls();
    // The program-files and temporary folders, through the services' seams.
    std::string programFilesRoot() const;
    bool tempRoot(std::string& folder) const;
    void onImprovementCheckBox();
    void registerRoutes();
    void applyProgress(double percent);
    void loadConfiguration(int32_t downloaderId, int32_t languageId, int32_t siteId);
    void closeRequest();
    void onSettingsButton();
    void onLink(const uikit::Notification& n);
    void onLicenceCheckBox();
    void report(const std::string& category, const std::string& action,
                const std::string& label = std::string());
    // The failure ending of the workflow (workflow thread).
    void endWorkflow(bool failed);
    // The install workflow's phases (MainWndInstallFlow.cpp), workflow thread.
    unsigned runInstallWorkflow();
    void keepOrClearEarlierDownload(const std::string& installerPath);
    int downloadInstaller(const std::string& chosenUrl, const std::string& installerPath);
    void failDownload(int result);
    bool digestAccepted(const std::string& installerPath);
    bool runProductInstaller(const std::string& installerPath);
    void failInstall();
    void openProductPage();
    bool temporaryFolder(std::string& folder) const;
    platform::ProcessLauncher& launcher() const;
    platform::UrlOpener& urlOpener() const;

    const uikit::SkinSource& skin_;
    MainWndServices services_;

    // Controls, borrowed from the window's tree (null when missing).
    uikit::Control* minButton_ = nullptr;
    uikit::Control* closeButton_ = nullptr;
    std::unique_ptr<CSlideAnimation> slideShow_;
    uikit::TabLayout* mainTabs_ = nullptr;
    uikit::Edit* pathEdit_ = nullptr;
    uikit::Progress* progressBar_ = nullptr;
    uikit::Label* progressLabel_ = nullptr;
    uikit::Label* spaceNeedLabel_ = nullptr;
    uikit::Label* spaceFreeLabel_ = nullptr;
    std::string installFolder_;
    std::string progressFormat_;
    uikit::Control* settingsButton_ = nullptr;
    uikit::Label* licenceLink_ = nullptr;
    uikit::CheckBox* licenceCheckBox_ = nullptr;
    uikit::TabLayout* settingsTabs_ = nullptr;
    uikit::TabLayout* pageTabs_ = nullptr;
    uikit::Control* installButton_ = nullptr;
    uikit::Label* licenceText_ = nullptr;
    uikit::Control* licenceTextLayout_ = nullptr;
    uikit::Combo* languageList_ = nullptr;
    uikit::Control* slideArea_ = nullptr;
    uikit::Control* backgroundLayout_ = nullptr;
    std::vector<uikit::Option*> slideDots_;
    int slideState_ = 0;
    // Milliseconds of the slide period spent on a move's frames (slide show).
    int slideElapsedMs_ = 0;
    // Read by the workflow thread, written only on the UI thread while no workflow runs.
    std::atomic<int> languageIndex_{0};
    std::atomic<int> closeState_{kInstallNotEnded};
    float freeSpace_ = 0.0f;
    std::string spaceNeedFormat_;
    std::string spaceFreeFormat_;
    std::string productFolderName_;
    std::unique_ptr<CConfigure> config_;
    int slidePeriod_ = 7000;
    bool buttonPanelFlag_ = false;
    bool linkPanelFlag_ = false;
    std::string workflowInstallPath_;
    std::string workflowProductPage_;
    MessageBoxWnd* messageBox_ = nullptr;
};
