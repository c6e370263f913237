// Checks of the machine before installing: the product must not be running,
// the target file system must have room, the folder must be creatable and not
// pending a rename at the next restart; a running product service is stopped.
// Also the free-space labels and the product's uninstall values.
#include <algorithm>

#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/Files.h"
#include "platform/ProcessSnapshot.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "src/CConfigure.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/LanguageFormat.h"
#include "src/Common/MessageBoxWnd.h"
#include "src/support/CUserLog.h"
#include "src/support/Logging.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/TabLayout.h"

namespace {

// Strictly more than this many bytes must be available (300 MiB).
constexpr uint64_t kRequiredFreeBytes = 314572800;
const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";
const char kUninstallKey[] = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The uninstall value buffer: 260 bytes of UTF-16.
constexpr size_t kUninstallValueBytes = 260;
// A product service that never reports "stopped" is waited for this long in
// all; a wait hint of 0 (systemd gives none) still sleeps this much per look.
constexpr uint32_t kServiceStopBudgetMs = 30000;
constexpr uint32_t kServiceMinimumSleepMs = 250;

const char* productServiceName(int softwareId) {
    switch (softwareId) {
        case 6:
            return "BrackwellWinAdService";
        case 105:
            return "BrackwellDataRecoveryService";
        default:
            return nullptr;
    }
}

// The size of `text` as UTF-16 data, in bytes.
size_t utf16Bytes(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;  // four-byte sequences are surrogate pairs
    }
    return units * 2;
}

}  // namespace

bool InstallUIMainWnd::AppIsRunning() {
    const std::string name = config_ ? config_->Process_name : std::string();
    platform::ProcessSnapshot& snapshot =
        services_.processes ? *services_.processes : platform::processSnapshot();
    std::vector<platform::ProcessEntry> processes;
    if (!snapshot.take(processes))
        return false;
    for (const platform::ProcessEntry& process : processes) {
        if (process.exeName == name) {
            LOG(INFO) << process.exeName << "," << name << "ID:" << process.pid;
            ShowMessage(MessageBoxWnd::kProductRunning);
            return false;
        }
    }
    return true;
}

bool InstallUIMainWnd::PrepareInstallDir() {
    std::string folder = GetInstallPath();
    // An emptied or relative path box would install below whatever folder
    // the process happens to run in: such a folder is unusable.
    if (folder.rfind('/', 0) != 0) {
        ShowMessage(MessageBoxWnd::kPathInvalid);
        return false;
    }
    if (!CheckDiskSpace())
        return false;
    if (!platform::createFolders(folder)) {
        ShowMessage(MessageBoxWnd::kPathInvalid);
        return false;
    }
    if (IsPathPendingRename(folder)) {
        userLog().AddEvent("DownloaderInfo00", "ProcessNeedRestartSign", "");
        for (int n = 1;; ++n) {
            const std::string candidate = folder + " " + std::to_string(n);
            if (!IsPathPendingRename(candidate)) {
                folder = candidate;
                break;
            }
        }
    }
    std::string tempFolder, name, address;
    GetTempProductDir(tempFolder, name, address);
    installFolder_ = folder;
    if (installFolder_.find(name) == std::string::npos)
        installFolder_ += "/" + name;
    if (pathEdit_ != nullptr)
        pathEdit_->setText(installFolder_);
    if (mainTabs_ != nullptr)
        mainTabs_->selectItem(1);
    if (pageTabs_ != nullptr)
        pageTabs_->selectItem(1);
    return true;
}

bool InstallUIMainWnd::CheckDiskSpace() {
    platform::DiskSpace& space = services_.diskSpace ? *services_.diskSpace : platform::diskSpace();
    platform::DiskSpaceFacts facts;
    if (space.query(GetInstallPath(), facts) && facts.availableBytes > kRequiredFreeBytes)
        return true;
    ShowMessage(MessageBoxWnd::kNotEnoughSpace);
    return false;
}

bool InstallUIMainWnd::IsPathPendingRename(const std::string& folder) {
    std::vector<std::string> operations;
    if (!registry().readMultiString(kSessionManagerKey, kPendingRenames, operations))
        return false;
    const std::string pattern = folder + "/";
    return std::any_of(operations.begin(), operations.end(), [&](const std::string& operation) {
        return operation.find(pattern) != std::string::npos;
    });
}

int InstallUIMainWnd::StopProductService() {
    const char* serviceName = productServiceName(config_ ? config_->Software_id : 0);
    if (serviceName == nullptr)
        return 0;
    platform::ServiceManager& manager =
        services_.services ? *services_.services : platform::serviceManager();
    std::unique_ptr<platform::ServiceManagerConnection> connection = manager.connect();
    if (!connection)
        return 1;
    std::unique_ptr<platform::Service> service = connection->openService(serviceName);
    if (!service)
        return 2;
    platform::ServiceStatus status;
    if (!service->queryStatus(status))
        return 3;
    if (status.state != platform::ServiceState::Running)
        return 0;
    if (!service->requestStop())
        return 4;
    platform::Clock& time = clock();
    const platform::Tick start = time.tickCount();
    while (service->queryStatus(status) && status.state != platform::ServiceState::Stopped) {
        const uint32_t spent = platform::tickDiff(time.tickCount(), start);
        if (spent >= kServiceStopBudgetMs) {
            LOG(INFO) << " " << serviceName << " has not stopped after " << spent << " ms";
            break;
        }
        time.sleepMs(std::min(std::max(status.waitHintMs, kServiceMinimumSleepMs),
                              kServiceStopBudgetMs - spent));
    }
    return 0;
}

bool InstallUIMainWnd::UpdateDiskSpaceLabels(const std::string& folder) {
    platform::DiskSpace& space = services_.diskSpace ? *services_.diskSpace : platform::diskSpace();
    platform::DiskSpaceFacts facts;
    const bool known = space.query(folder, facts);
    if (known) {
        const float gb = static_cast<float>(facts.totalFreeBytes) / 1024 / 1024 / 1024;
        if (spaceFreeLabel_ != nullptr)
            spaceFreeLabel_->setText(formatLanguageNumber(
                spaceFreeFormat_, gb, languageDecimalSeparator(languageIndex())));
        freeSpace_ = gb;
    }
    std::string productSize;
    labelText("ProductSize", productSize);
    if (spaceNeedLabel_ != nullptr)
        spaceNeedLabel_->setText(formatLanguageString(spaceNeedFormat_, productSize));
    return known;
}

bool InstallUIMainWnd::ReadUninstallValue(const std::string& valueName, std::string& text) {
    if (!config_ || config_->Software_name.empty())
        return false;
    std::string data;
    if (!registry().readString(kUninstallKey + config_->Software_name, valueName, data) ||
        utf16Bytes(data) > kUninstallValueBytes)
        return false;
    text = data.substr(0, data.find('\0'));
    return true;
}

bool InstallUIMainWnd::WriteUninstallValue(const std::string& valueName, const std::string& text) {
    // Without a product name the key would be the uninstall list itself.
    if (!config_ || config_->Software_name.empty())
        return false;
    const std::string key = kUninstallKey + config_->Software_name;
    return registry().createKey(key) && registry().writeString(key, valueName, text);
}
