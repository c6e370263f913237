// The demo product installer (tools/demo-product) as this build folder made
// it, found through the build's CMake cache. For the window tests, whose
// binaries know where copperleaf-setup was built (COPPERLEAF_SETUP_PATH).
#pragma once

#include <filesystem>
#include <string>

#include "tests/TextFile.h"

namespace windows_testing {

// The build folder: copperleaf-setup lives in <build>/src/Common/.
inline std::filesystem::path buildFolder() {
    return std::filesystem::path(COPPERLEAF_SETUP_PATH).parent_path().parent_path().parent_path();
}

// A CMake cache entry of the build ("NAME:TYPE=value"); "" when it has none.
inline std::string cacheEntry(const std::string& name) {
    for (const std::string& line : testing_support::readLines(buildFolder() / "CMakeCache.txt")) {
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find('=') + 1);
    }
    return std::string();
}

// The packed demo product, as maker-server serves it and the installer runs it.
inline std::string demoProductFile() {
    return cacheEntry("COPPERLEAF_DEMO_PRODUCT_FILE");
}

// The file holding the packed demo product's MD5 digest (32 hex digits).
inline std::string demoProductDigestFile() {
    return cacheEntry("COPPERLEAF_DEMO_PRODUCT_MD5_FILE");
}

}  // namespace windows_testing
