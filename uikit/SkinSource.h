// Where a window's markup and images come from: the skin archive or a folder.
// Paths are relative to the source's root and may use "\" or "/".
#pragma once

#include <memory>
#include <string>

namespace platform {
class ZipArchive;
}

namespace uikit {

class SkinSource {
  public:
    virtual ~SkinSource() = default;
    // Reads a whole file. Returns true with its bytes in `contents`, false
    // (contents unchanged) when it does not exist or cannot be read.
    virtual bool readFile(const std::string& path, std::string& contents) const = 0;
    // A short description for log lines ("archive", "folder /x/skin").
    virtual std::string describe() const = 0;
};

// Reads from a zip archive, which must outlive the source.
std::unique_ptr<SkinSource> makeArchiveSkinSource(const platform::ZipArchive& archive);

// Reads from a folder. A path that leaves the folder ("..") is refused, so
// markup cannot reach files outside the skin.
std::unique_ptr<SkinSource> makeFolderSkinSource(const std::string& folder);

}  // namespace uikit
