/*
 * Checks the configuration and the temporary folder, in that order, before creating
 * <temp>/<Software_name> as a private folder; `folder` is set only on success, and each failure
 * leaves a reason in `why`.
 */
#include "src/WorkingFolder.h"

#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

int makeWorkingFolder(const CConfigure& config, std::string& folder, std::string& why) {
    if (config.loadState != CConfigure::kLoaded) {
        why = "the product configuration is not loaded";
        return 0;
    }
    std::string temporary;
    if (!platform::userTempFolder(temporary)) {
        why = "there is no temporary folder";
        return 0;
    }
    const std::string candidate =
        platform::joinPath(platform::longPathForm(temporary), config.Software_name);
    if (!platform::makePrivateFolder(candidate, why))
        return 0;
    folder = candidate;
    return 1;
}
