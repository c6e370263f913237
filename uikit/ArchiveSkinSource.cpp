// The skin source backed by a zip archive (the archive linked into the program).
#include "platform/ZipArchive.h"
#include "uikit/SkinSource.h"

namespace uikit {
namespace {

class ArchiveSkinSource : public SkinSource {
  public:
    explicit ArchiveSkinSource(const platform::ZipArchive& archive) : archive_(archive) {}

    bool readFile(const std::string& path, std::string& contents) const override {
        return archive_.readEntry(path, contents) == 1;
    }
    std::string describe() const override { return "archive"; }

  private:
    const platform::ZipArchive& archive_;
};

}  // namespace

std::unique_ptr<SkinSource> makeArchiveSkinSource(const platform::ZipArchive& archive) {
    return std::make_unique<ArchiveSkinSource>(archive);
}

}  // namespace uikit
