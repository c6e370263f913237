// The first language from the user's interface language.
#include "platform/UiLanguage.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/RegionTable.h"
#include "uikit/Combo.h"

void InstallUIMainWnd::DetectRegion() {
    const uint16_t languageId =
        services_.uiLanguage ? services_.uiLanguage() : platform::userUiLanguage();
    const RegionMatch region = regionOf(languageId);
    int index = region.languageIndex;
    // The list counts its hidden entries too, so every row of the table passes.
    if (languageList_ == nullptr || languageList_->count() < index + 1)
        index = 0;
    languageIndex_ = index;
    report("DownloaderInfo00", "Country", region.regionName);

    // A change of selection applies the language at once (OnItemSelect); it
    // is applied here again either way. The hidden Arabic entry cannot be
    // selected, so the list keeps its entry then.
    if (languageList_ != nullptr)
        languageList_->selectItem(index, false);
    ApplyLanguage();
    ResizeForSettings(false);
}
