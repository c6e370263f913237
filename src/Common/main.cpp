// Process entry point of the installer.
#include <cstdio>
#include <string>

#include "platform/DebugConsole.h"
#include "platform/Text.h"
#include "src/CConfigure.h"
#include "src/EmbeddedConfigLabels.h"
#include "src/WorkingFolder.h"
#include "src/resources/SkinArchive.h"
#include "src/support/Logging.h"
#include "src/support/RunLogSetup.h"

namespace {

constexpr int kConfigurationQueries = 3;

int32_t labelNumber(const ConfigLabelSource& labels, const char* name) {
    std::string text;
    labels.labelText(name, text);
    return platform::atolRule(text);
}

// Loads the product configuration, points the run log at the working folder
// and writes the configuration to it.
void setUpProductConfiguration(const ConfigLabelSource& labels) {
    const int32_t downloaderId = labelNumber(labels, "Downloader_id");
    const int32_t siteId = labelNumber(labels, "Site_id");
    const int32_t languageId = labelNumber(labels, "Language_id");

    // The server's description first (three queries at most), else the embedded one.
    CConfigure config(downloaderId, languageId, siteId);
    for (int attempt = 0;
         attempt < kConfigurationQueries && config.loadState != CConfigure::kLoaded; ++attempt) {
        config.GetDownloaderInfo();
        config.loadFromXml();
    }
    if (config.loadState != CConfigure::kLoaded)
        config.loadFromFile(labels);

    std::string workingFolder;
    std::string why;
    if (makeWorkingFolder(config, workingFolder, why))
        support::configureRunLog(workingFolder, config);
    else
        LOG(INFO) << " Run log not configured: " << why;

    LOG(INFO) << " Request For Product Config -- "
              << "[Downloader Id]: " << downloaderId << " [Site Id]: " << siteId
              << " [Language Id]: " << languageId;
    config.printContent();
}

}  // namespace

int main(int argc, char** argv) {
    platform::setUpDebugConsole(argc == 2 && std::string(argv[1]) == "debug");
    std::printf("test\n");
    std::fflush(stdout);

    EmbeddedConfigLabels labels;
    const platform::ZipArchive* archive = resources::skinArchive();
    if (!archive || !labels.loadFromArchive(*archive))
        LOG(INFO) << " The embedded configuration cannot be read";
    setUpProductConfiguration(labels);
    return 0;
}
