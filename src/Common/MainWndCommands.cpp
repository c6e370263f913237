// The main window's answers to the user and to its own messages: the
// notification routes, every button, the settings panel, the close request,
// the Install and Start commands, the posted window messages and the
// progress display.
#include <algorithm>
#include <thread>

#include "platform/Paths.h"
#include "src/Common/CAlientWnd.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/LanguageFormat.h"
#include "src/support/CUserLog.h"
#include "uikit/Edit.h"
#include "uikit/Host.h"
#include "uikit/Label.h"
#include "uikit/Option.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"

namespace {

// These are indexes into settingsTabs_. onLink and onSettingsButton compare currentIndex() against
// them to decide whether the panel collapses or switches page.
constexpr int kLicencePage = 0;
constexpr int kSettingsPage = 1;
// This message kind is passed to ShowMessage when the user asks to close before the install has
// ended.
constexpr int kCancelConfirmation = 2;
// Once installing starts, StartInstall puts this image on backgroundLayout_.
constexpr const char* kCompleteBackground = "skin/backgroud_complete.png";

}  // namespace

// Each route is keyed by notification type. "link" has no route here and is handled in notify
// instead.
void InstallUIMainWnd::registerRoutes() {
    onNotification("click", [this](const uikit::Notification& n) { OnClick(n); });
    onNotification("headerclick", [this](const uikit::Notification& n) { OnHeaderClick(n); });
    onNotification("itemselect", [this](const uikit::Notification& n) { OnItemSelect(n); });
    onNotification("selectchanged", [this](const uikit::Notification& n) { OnSelectChanged(n); });
}

// Link notifications reach onLink first. Every notification, links included, still goes on to
// Window::notify.
void InstallUIMainWnd::notify(const uikit::Notification& n) {
    if (n.type == "link")
        onLink(n);
    Window::notify(n);
}

// Header clicks are routed but do nothing.
void InstallUIMainWnd::OnHeaderClick(const uikit::Notification&) {}

// The two-argument calls below rely on a default label from the declaration.
void InstallUIMainWnd::report(const std::string& category, const std::string& action,
                              const std::string& label) {
    userLog().AddEvent(category, action, label);
}

// The first matching row decides.
void InstallUIMainWnd::OnClick(const uikit::Notification& n) {
    const std::string& name = n.senderName();
    // A notification without a sender is ignored; the pointer comparisons below need one.
    if (n.sender == nullptr)
        return;
    // Pointer matches against cached controls come before name matches. Close, install_closebtn
    // and cancel all go to closeRequest, which asks for confirmation unless the install has ended.
    if (n.sender == closeButton_) {
        closeRequest();
    } else if (n.sender == minButton_) {
        report("DownloaderInfo", "ClickHide");
        minimize();
    } else if (name == "install_minbtn") {
        minimize();
    } else if (name == "install_closebtn") {
        closeRequest();
    } else if (name == "step_last") {
        StopSlideTimer();
        if (mainTabs_ != nullptr)
            mainTabs_->selectItem(0);
    } else if (name == "install_btn") {
        report("DownloaderInfo00", "ClickInstall001");
        StartInstall();
    } else if (name == "finish_btn") {
        // Finish quits the host loop directly, without the event closeRequest logs.
        host().quit(0);
    } else if (name == "browser_btn") {
        report("DownloaderInfo", "ClickBrowse");
        BrowseInstallFolder();
    } else if (name == "cancel_btn") {
        closeRequest();
    } else if (n.sender == licenceCheckBox_) {
        onLicenceCheckBox();
    } else if (name == "start_app") {
        report("DownloaderInfo00", "Start001");
        StartProduct();
    } else if (name == "install_setting") {
        onSettingsButton();
    } else if (name == "agree_improvement_checkbox") {
        onImprovementCheckBox();
    } else if (std::find(slideDots_.begin(), slideDots_.end(), n.sender) != slideDots_.end()) {
        OnSelectChanged(n);  // the dot already shown restarts the slide period
    }
}

// The click arrives before the box changes: the state read is the old one.
void InstallUIMainWnd::onLicenceCheckBox() {
    // Install is enabled exactly when the box is becoming ticked. For example, an unticked box
    // (wasSelected false) logs AgreeProxy and enables install.
    const bool wasSelected = licenceCheckBox_->isSelected();
    if (wasSelected)
        report("DownloaderInfo00", "DisagreeTermsService");
    else
        report("DownloaderInfo", "AgreeProxy");
    if (installButton_ != nullptr)
        installButton_->setEnabled(!wasSelected);
}

// Unticked, no further usage event is queued; what is queued is still sent.
void InstallUIMainWnd::onImprovementCheckBox() {
    // The box is looked up by name on each click; if it is missing, reporting is left as it was.
    // As with the licence box, the state read is the pre-click one, so !isChecked() is the state
    // after the click.
    auto* box = find<uikit::CheckBox>("agree_improvement_checkbox");
    if (box != nullptr)
        userLog().SetReporting(!box->isChecked());
}

// buttonPanelFlag_ records only this button's opening. It is kept apart from linkPanelFlag_, so
// the two openers can disagree about whether the panel is open.
void InstallUIMainWnd::onSettingsButton() {
    if (!buttonPanelFlag_) {
        report("DownloaderInfo00", "DownloadSetting");
        if (settingsTabs_ != nullptr)
            settingsTabs_->selectItem(kSettingsPage);
        ResizeForSettings(true);
        buttonPanelFlag_ = true;
    } else if (settingsTabs_ != nullptr && settingsTabs_->currentIndex() == kSettingsPage) {
        ResizeForSettings(false);
        buttonPanelFlag_ = false;
    } else {
        report("DownloaderInfo00", "DownloadSetting");
        ResizeForSettings(true);
        if (settingsTabs_ != nullptr)
            settingsTabs_->selectItem(kSettingsPage);
    }
}

// Links send no event; each opener keeps its own flag.
void InstallUIMainWnd::onLink(const uikit::Notification& n) {
    // shown is read before any page change. Without a tab layout it is -1, which matches no page,
    // so an open panel takes the switching branch.
    const int shown = settingsTabs_ != nullptr ? settingsTabs_->currentIndex() : -1;
    auto showPage = [this](int page) {
        if (settingsTabs_ != nullptr)
            settingsTabs_->selectItem(page);
    };
    // The null check keeps a null sender from matching a missing control.
    if (n.sender == settingsButton_ && settingsButton_ != nullptr) {
        if (!linkPanelFlag_) {
            showPage(kSettingsPage);
            ResizeForSettings(true);
            linkPanelFlag_ = true;
        } else if (shown == kSettingsPage) {
            ResizeForSettings(false);
            linkPanelFlag_ = false;
        } else {
            ResizeForSettings(true);
            showPage(kSettingsPage);
        }
    } else if (n.sender == licenceLink_ && licenceLink_ != nullptr) {
        if (!linkPanelFlag_) {
            showPage(kLicencePage);
            ResizeForSettings(true);
            linkPanelFlag_ = true;
        } else if (shown != kLicencePage) {
            showPage(kLicencePage);
            ResizeForSettings(true);
        } else {
            ResizeForSettings(false);
            linkPanelFlag_ = false;
        }
    }
}

// endWorkflow sets closeState_ on the UI thread. From then on, closing quits at once; before that,
// the user gets the cancel confirmation.
void InstallUIMainWnd::closeRequest() {
    if (closeState_ == kInstallEnded) {
        report("DownloaderInfo", "CloseInstallCompleteWindow");
        host().quit(0);
        return;
    }
    report("DownloaderInfo", "CloseDownloadWindow");
    ShowMessage(kCancelConfirmation);
}

void InstallUIMainWnd::StartInstall() {
    // False: the product runs (the user was told) or the process list is unavailable.
    if (!AppIsRunning())
        return;
    // On success the installation folder is decided and shown in the path box.
    if (!PrepareInstallDir())
        return;
    // The return code is ignored here, so a service that does not stop does not block the install.
    StopProductService();
    resize(kWidth, kClosedHeight);
    centerWindow();
    // Progress is reset directly on the UI thread through applyProgress, not the posted
    // ShowProgress.
    applyProgress(0.0);
    // The folder and product page are captured here, so the worker reads copies rather than the
    // path box.
    prepareWorkflow(GetInstallPath());
    // An injected startWorkflow replaces the detached thread. The default thread captures this, so
    // the window must outlive the workflow.
    if (services_.startWorkflow)
        services_.startWorkflow(*this);
    else
        std::thread([this] { InstallThreadFunc(this); }).detach();
    // The background change and the slide show start right after launching, without waiting for
    // the worker.
    if (backgroundLayout_ != nullptr)
        backgroundLayout_->setBkImage(kCompleteBackground);
    StartSlideShow();
}

void InstallUIMainWnd::BrowseInstallFolder() {
    // The chooser opens at the folder the path box names (or its nearest parent).
    std::string folder = pathEdit_ != nullptr ? pathEdit_->text() : std::string();
    // A cancelled chooser leaves the path box and labels unchanged. Because folder is used
    // afterwards, the choice comes back through it.
    if (!host().chooseFolder(this, std::string(), folder))
        return;
    // The free-space labels use the chosen folder itself, before the default name is appended.
    UpdateDiskSpaceLabels(folder);
    // The match is a substring match. /data gains the default folder name, while a path already
    // containing that name anywhere is kept as is.
    if (folder.find(kDefaultFolderName) == std::string::npos)
        folder = platform::joinPath(folder, kDefaultFolderName);
    report("DownloaderInfo00", "DownloadPath");
    if (pathEdit_ != nullptr)
        pathEdit_->setText(folder);
}

void InstallUIMainWnd::StartProduct() {
    // The path is quoted so that a folder with spaces stays one argument.
    const std::string command = "\"" + GetProductExePath() + "\"";
    hide();
    if (services_.startProduct)
        services_.startProduct(*this, command);
    else
        runLaunchSplash(*this, command);
}

// A window close request skips closeRequest's confirmation and quits.
void InstallUIMainWnd::onCloseRequest() {
    OnSysCommandClose();
}

void InstallUIMainWnd::OnSysCommandClose() {
    host().quit(0);
}

bool InstallUIMainWnd::ResponseDefaultKeyEvent(uikit::Key key) {
    // Returns true only for Escape, claiming it as the default key.
    return key == uikit::Key::Escape;
}

void InstallUIMainWnd::ResizeForSettings(bool open) {
    // The width is kept; only the height switches between kOpenHeight and kClosedHeight, then the
    // whole window is repainted.
    resize(bounds().width(), open ? kOpenHeight : kClosedHeight);
    invalidateAll();
}

void InstallUIMainWnd::StopSlideTimer() {
    killTimer(kSlideTimerId);
}

void InstallUIMainWnd::onTimer(int id) {
    // Timer ids other than the slide timer are ignored.
    if (id == kSlideTimerId)
        OnSlideTimer();
}

void InstallUIMainWnd::postMessage(int message) {
    // Lets the workflow thread hand a message to HandleMessage, which runs later on the UI thread.
    post([this, message] { HandleMessage(message); });
}

void InstallUIMainWnd::HandleMessage(int message) {
    switch (message) {
        case kShowLinks:
            if (settingsButton_ != nullptr)
                settingsButton_->setVisible(true);
            if (licenceLink_ != nullptr)
                licenceLink_->setVisible(true);
            break;
        // At the end of the workflow the window is restored, shown and returned to the closed
        // size, centered.
        case kWorkflowEnded:
            restore();
            show(true);
            resize(kWidth, kClosedHeight);
            centerWindow();
            break;
        case kQuit:
            host().quit(0);
            break;
        case kClearDownload:
            // Deletes the downloaded installer and its .xml companion.
            clearAppData();
            break;
        // Unknown messages are dropped.
        default:
            break;
    }
}

void InstallUIMainWnd::ShowProgress(double percent) {
    // Callable from any thread: the percentage is copied into the posted task.
    post([this, percent] { applyProgress(percent); });
}

void InstallUIMainWnd::applyProgress(double percent) {
    if (progressLabel_ != nullptr) {
        // The label uses the current language's decimal separator.
        progressLabel_->setText(formatLanguageNumber(progressFormat_, percent,
                                                     languageDecimalSeparator(languageIndex_)));
    }
    if (progressBar_ != nullptr)
        progressBar_->setValue(static_cast<int>(percent));
}
