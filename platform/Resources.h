// Resources linked into the executable, found by type and numeric id as the
// design names them: "ZIPRES" 138 (the skin archive), "ICON" 143 (the window
// icon as PNG). The table itself is provided by the program (src/resources).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct ResourceBytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Fills `bytes` and returns true when the executable has the resource.
bool findResource(const std::string& type, int id, ResourceBytes& bytes);

// The file version of the executable's version resource (major.minor.build.revision).
// Returns false when it has none.
struct FileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};
bool ownFileVersion(FileVersion& version);

}  // namespace platform
