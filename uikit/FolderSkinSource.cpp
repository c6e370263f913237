// The skin source backed by a folder (the skin as checked in, for previews).
#include <sstream>

#include "platform/Files.h"
#include "uikit/SkinSource.h"

namespace uikit {
namespace {

// "\" → "/", and refuses absolute paths and ".." components.
bool normalise(const std::string& path, std::string& out) {
    // Example: "img\\..\\a.png" becomes "img/../a.png" and is refused, while "img/a.png" passes
    // unchanged. An empty path is refused as well.
    std::string p = path;
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    if (p.empty() || p[0] == '/')
        return false;
    std::stringstream parts(p);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..")
            return false;
    }
    out = p;
    return true;
}

class FolderSkinSource : public SkinSource {
  public:
    explicit FolderSkinSource(std::string folder) : folder_(std::move(folder)) {}

    // A path with a ".." component or a leading slash fails here before any file is read; other
    // paths are joined to folder_.
    bool readFile(const std::string& path, std::string& contents) const override {
        std::string relative;
        if (!normalise(path, relative))
            return false;
        return platform::readWholeFile(folder_ + "/" + relative, contents);
    }
    std::string describe() const override { return "folder " + folder_; }

  private:
    std::string folder_;
};

}  // namespace

std::unique_ptr<SkinSource> makeFolderSkinSource(const std::string& folder) {
    return std::make_unique<FolderSkinSource>(folder);
}

}  // namespace uikit
