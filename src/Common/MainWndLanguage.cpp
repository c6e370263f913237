// The window's languages: applying one to the window, the language list, and
// recording the chosen language for the installed product.
#include <memory>

#include "src/CConfigure.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/LanguageFormat.h"
#include "src/Common/LanguageTable.h"
#include "platform/Registry.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/Label.h"
#include "uikit/MarkupBuilder.h"

namespace {

constexpr const char* kLanguageFolder = "language/";
constexpr const char* kInstallPage = "install_page";
constexpr const char* kWow64UninstallKey = "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kWow64ProductKeys = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kUninstallKey = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kProductKeys = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace

int InstallUIMainWnd::ApplyLanguage() {
    const LanguageRow& row = languageRow(languageIndex_);

    // The licence text, its event and the height that fits it; a language
    // without a licence control keeps all three as they are.
    if (const uikit::Control* licence = findControl(row.licenceControl)) {
        if (licenceText_ != nullptr)
            licenceText_->setText(licence->text());
        report("DownloaderInfo00", "LanguageSetting", row.eventLabel);
        if (licenceTextLayout_ != nullptr)
            licenceTextLayout_->setFixedHeight(row.licenceHeight);
    }

    // The texts of the language file's install page, by control name. From
    // the last label to the first, so that the first of two equal names wins.
    uikit::MarkupBuilder builder(skin_);
    std::unique_ptr<uikit::Control> tree =
        builder.buildDetached(std::string(kLanguageFolder) + row.languageFile);
    auto* page = tree ? dynamic_cast<uikit::Container*>(tree->findByName(kInstallPage)) : nullptr;
    for (int i = page ? page->count() - 1 : -1; i >= 0; --i) {
        const uikit::Control* label = page->childAt(i);
        const std::string& name = label->name();
        if (name == "install_label")
            progressFormat_ = label->text();
        else if (name == "space_need")
            spaceNeedFormat_ = label->text();
        else if (name == "space_free")
            spaceFreeFormat_ = label->text();
        if (uikit::Control* control = findControl(name))
            control->setText(label->text());
    }

    // Hidden until the posted message, so they are laid out with their new texts.
    if (settingsButton_ != nullptr)
        settingsButton_->setVisible(false);
    if (licenceLink_ != nullptr)
        licenceLink_->setVisible(false);

    if (spaceFreeLabel_ != nullptr) {
        spaceFreeLabel_->setText(formatLanguageNumber(spaceFreeFormat_, freeSpace_,
                                                      languageDecimalSeparator(languageIndex_)));
    }
    if (spaceNeedLabel_ != nullptr) {
        std::string productSize;
        labelText("ProductSize", productSize);
        spaceNeedLabel_->setText(formatLanguageString(spaceNeedFormat_, productSize));
    }
    postMessage(kShowLinks);
    return 0;
}

void InstallUIMainWnd::OnItemSelect(const uikit::Notification& n) {
    if (languageList_ == nullptr || n.sender != languageList_)
        return;
    languageIndex_ = languageList_->currentIndex();
    ApplyLanguage();
}

bool InstallUIMainWnd::IsInnoInstaller() const {
    if (!config_)
        return true;
    if (config_->Software_id == 109 && config_->Site_id == 114)
        return true;
    return config_->Software_id != 109 && config_->Software_id != 248;
}

bool InstallUIMainWnd::WriteInstalledLanguage() {
    if (!config_)
        return false;
    const LanguageRow& row = languageRow(languageIndex_);
    const bool inno = IsInnoInstaller();
    const std::string keyName = inno ? "{" + config_->Software_name + "}_is1" : config_->Software_name;

    platform::RegistryStore& store = registry();
    std::string productKey;
    if (store.keyExists(kWow64UninstallKey))
        productKey = kWow64ProductKeys + keyName;
    else if (store.keyExists(kUninstallKey))
        productKey = kProductKeys + keyName;
    else
        return false;
    if (!store.createKey(productKey))
        return false;
    return inno ? store.writeString(productKey, "Inno Setup: Language", row.installerCode)
                : store.writeString(productKey, "NSIS:Language", row.nsisLanguage);
}
