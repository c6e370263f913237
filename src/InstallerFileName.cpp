#include "src/InstallerFileName.h"

std::string installerFileName(const std::string& downloadUrl, const std::string& softwareVersion) {
    const size_t slash = downloadUrl.rfind('/');
    std::string name = slash == std::string::npos ? downloadUrl : downloadUrl.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + softwareVersion + ".exe";
}
