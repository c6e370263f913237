#include "src/support/RunLogSetup.h"

#include "platform/Paths.h"
#include "src/InstallerFileName.h"
#include "src/support/Logging.h"

namespace support {

std::string runLogPath(const std::string& workingFolder, const CConfigure& config) {
    return platform::joinPath(
        workingFolder, installerFileName(config.Download_url, config.Software_version) + ".log");
}

int configureRunLog(const std::string& workingFolder, const CConfigure& config) {
    const std::string path = runLogPath(workingFolder, config);
    el::Configurations settings;
    settings.setToDefault();
    // Every level's file is the run log, so the crash handler's Fatal record
    // lands beside the Info lines instead of in the library's default file.
    settings.set(el::Level::Global, el::ConfigurationType::Filename, path);
    settings.set(el::Level::Info, el::ConfigurationType::Format, kRunLogLineFormat);
    settings.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
    settings.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "true");
    settings.set(el::Level::Info, el::ConfigurationType::ToFile, "true");
    settings.set(el::Level::Info, el::ConfigurationType::Filename, path);
    el::Loggers::reconfigureLogger("default", settings);
    return 1;
}

}  // namespace support
