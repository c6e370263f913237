// The main window's construction, set-up and path helpers.
#include "src/Common/InstallUIMainWnd.h"

#include "platform/Clock.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "src/CConfigure.h"
#include "src/Common/CSlideAnimation.h"
#include "src/resources/SkinArchive.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"
#include "src/support/RunLogSetup.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/Option.h"
#include "uikit/Progress.h"
#include "uikit/TabLayout.h"

namespace {

constexpr int kConfigurationQueries = 3;
constexpr int kSlideWidth = 650;
constexpr int kSlideHeight = 300;
constexpr int kFastSlidePeriodMs = 3000;
constexpr int kSlidePeriodMs = 7000;

// Only these two software identifiers get the 3000 ms slide period; every other identifier,
// including 0 when nothing is configured, gets 7000 ms.
bool hasFastSlides(int softwareId) {
    return softwareId == 109 || softwareId == 248;
}

}  // namespace

InstallUIMainWnd::InstallUIMainWnd(uikit::Host& host, const uikit::SkinSource& skin,
                                   MainWndServices services)
    : Window(host), skin_(skin), services_(std::move(services)) {
    // The routes are registered here, before Create builds the markup.
    registerRoutes();
}

InstallUIMainWnd::~InstallUIMainWnd() = default;

CUserLog& InstallUIMainWnd::userLog() const {
    // With no injected log, the process-wide CUserLog is used; clock() and registry() below fall
    // back the same way.
    return services_.userLog ? *services_.userLog : CUserLog::Instance();
}

platform::Clock& InstallUIMainWnd::clock() const {
    return services_.clock ? *services_.clock : platform::systemClock();
}

platform::RegistryStore& InstallUIMainWnd::registry() const {
    return services_.registry ? *services_.registry : platform::registryStore();
}

int InstallUIMainWnd::Create() {
    // Returns what create gives back. InitWindow runs inside it through the initWindow override.
    return create(skin_, kSkinFile, kTitle);
}

void InstallUIMainWnd::initWindow() {
    InitWindow();
}

// The order matters. The controls are found first so that pathEdit_ is set. GetTempProductDir
// returns false unless the configuration has loaded. Software_id and Site_id are read from config_
// only after loadConfiguration has created it.
void InstallUIMainWnd::InitWindow() {
    findControls();

    // Step 3: the identifiers of the embedded configuration, read as atol does.
    auto labelNumber = [this](const char* name) {
        std::string text;
        // A missing label leaves text empty, so its identifier is whatever atolRule makes of an
        // empty string.
        labelText(name, text);
        return platform::atolRule(text);
    };
    const int32_t downloaderId = labelNumber("Downloader_id");
    const int32_t siteId = labelNumber("Site_id");
    const int32_t languageId = labelNumber("Language_id");
    loadConfiguration(downloaderId, languageId, siteId);

    // The default folder never holds the product's name (GetInstallPath adds it).
    if (pathEdit_ != nullptr)
        pathEdit_->setText(platform::joinPath(programFilesRoot(), kDefaultFolderName));

    std::string workingFolder;
    std::string name;
    std::string address;
    // The run log is set up only when the private working folder could be made; otherwise set-up
    // goes on without it.
    if (GetTempProductDir(workingFolder, name, address))
        support::configureRunLog(workingFolder, *config_);
    // The product's folder name does not depend on where the download goes.
    if (config_->loadState == CConfigure::kLoaded)
        productFolderName_ = config_->Software_name;

    slidePeriod_ = hasFastSlides(config_->Software_id) ? kFastSlidePeriodMs : kSlidePeriodMs;

    LOG(INFO) << " Request For Product Config -- "
              << "[Downloader Id]: " << downloaderId << " [Site Id]: " << siteId
              << " [Language Id]: " << languageId;
    config_->printContent();

    userLog().SetContext(config_->Site_id, config_->Software_name);
    // The improvement box starts as the markup sets it; unticked means no usage events.
    if (auto* improvement = find<uikit::CheckBox>("agree_improvement_checkbox"))
        userLog().SetReporting(improvement->isChecked());

    platform::ResourceBytes icon;
    // The icon is set only when the resource is found. The bytes are copied into a string to hand
    // them to setIcon.
    if (platform::findResource("ICON", resources::kWindowIconId, icon))
        setIcon(std::string(reinterpret_cast<const char*>(icon.data), icon.size));

    DetectRegion();
}

void InstallUIMainWnd::findControls() {
    closeButton_ = findControl("closebtn");
    minButton_ = findControl("minbtn");
    mainTabs_ = find<uikit::TabLayout>("main_tablayout");
    pathEdit_ = find<uikit::Edit>("install_file_path_edit");
    progressBar_ = find<uikit::Progress>("install_progress");
    progressLabel_ = find<uikit::Label>("install_label");
    spaceFreeLabel_ = find<uikit::Label>("space_free");
    spaceNeedLabel_ = find<uikit::Label>("space_need");
    settingsButton_ = findControl("install_setting");
    licenceLink_ = find<uikit::Label>("license_link");
    licenceCheckBox_ = find<uikit::CheckBox>("license_checkbox");
    settingsTabs_ = find<uikit::TabLayout>("set_layout");
    pageTabs_ = find<uikit::TabLayout>("page_layout");
    installButton_ = findControl("install_btn");
    licenceText_ = find<uikit::Label>("license_text");
    licenceTextLayout_ = findControl("license_text_layout");
    languageList_ = find<uikit::Combo>("language_combox");
    slideArea_ = findControl("image_play");
    backgroundLayout_ = findControl("backgroudlayout");

    // The dots are numbered from 1; the first missing number ends the list.
    slideDots_.clear();
    for (int i = 1;; ++i) {
        auto* dot = find<uikit::Option>("image_play_option" + std::to_string(i));
        if (dot == nullptr)
            break;
        slideDots_.push_back(dot);
    }
}

void InstallUIMainWnd::loadConfiguration(int32_t downloaderId, int32_t languageId,
                                         int32_t siteId) {
    // A new CConfigure replaces any earlier one, so pointers into the old configuration do not
    // survive a repeat call.
    config_ = std::make_unique<CConfigure>(downloaderId, languageId, siteId);
    if (services_.queryServer) {
        // Up to three rounds of asking the server and parsing its XML. They stop as soon as one
        // round reaches kLoaded.
        for (int attempt = 0;
             attempt < kConfigurationQueries && config_->loadState != CConfigure::kLoaded;
             ++attempt) {
            config_->GetDownloaderInfo();
            config_->loadFromXml();
        }
    }
    if (config_->loadState != CConfigure::kLoaded)
        config_->loadFromFile(*this);
}

std::string InstallUIMainWnd::programFilesRoot() const {
    return services_.programFilesFolder ? services_.programFilesFolder()
                                        : platform::programFilesFolder();
}

bool InstallUIMainWnd::tempRoot(std::string& folder) const {
    return services_.tempFolder ? services_.tempFolder(folder) : platform::userTempFolder(folder);
}

std::string InstallUIMainWnd::GetInstallPath() const {
    if (pathEdit_ == nullptr)
        return {};
    // "/" is already the separator; doubled ones are made single.
    std::string text = pathEdit_->text();
    // The search restarts at the same position after each erase, so "a///b" becomes "a//b" and
    // then "a/b".
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at))
        text.erase(at, 1);
    // The name is appended only when it is absent. An empty name matches at 0, so the text then
    // comes back as typed.
    if (text.find(productFolderName_) != std::string::npos)
        return text;
    return platform::joinPath(text, productFolderName_);
}

bool InstallUIMainWnd::GetTempProductDir(std::string& folder, std::string& name,
                                         std::string& address) {
    // On every failure path the three outputs are left untouched. They are written only once the
    // folder exists.
    if (!config_ || config_->loadState != CConfigure::kLoaded)
        return false;
    std::string temporary;
    if (!tempRoot(temporary))
        return false;
    // The installer may run as root: the folder must be private to this user.
    const std::string candidate =
        platform::joinPath(platform::longPathForm(temporary), config_->Software_name);
    std::string why;
    if (!platform::makePrivateFolder(candidate, why)) {
        LOG(INFO) << " Working folder not usable: " << why;
        return false;
    }
    folder = candidate;
    name = config_->Software_name;
    address = config_->Download_url;
    return true;
}

// Kind 0 is the number of dots that findControls found, 1 is the slide width and 2 is the slide
// height; any other kind gives 0.
int InstallUIMainWnd::GetSlideMetric(int kind) const {
    switch (kind) {
        case 0:
            return static_cast<int>(slideDots_.size());
        case 1:
            return kSlideWidth;
        case 2:
            return kSlideHeight;
        default:
            return 0;
    }
}

void InstallUIMainWnd::PaintSlideOptions(cairo_t* cr) {
    for (uikit::Option* dot : slideDots_)
        paintControl(cr, *dot);
}

int InstallUIMainWnd::GetSoftwareId() const {
    // This is 0 until loadConfiguration has created the configuration.
    return config_ ? config_->Software_id : 0;
}

bool InstallUIMainWnd::labelText(const std::string& name, std::string& text) const {
    const uikit::Control* label = findControl(name);
    // When the control is missing, text is left as it was.
    if (label == nullptr)
        return false;
    text = label->text();
    return true;
}

void InstallUIMainWnd::onPainted(cairo_t*, const uikit::Rect&) {}
