// The executable's resources: the blobs linked in by cmake/Embed.cmake and the
// version of the project.
#include <cstring>

#include "Version.h"
#include "platform/Resources.h"

extern "C" {
// Each blob is bounded by a start and end symbol pair; its size is their difference.
extern const unsigned char copperleaf_skin_zip_start[];
extern const unsigned char copperleaf_skin_zip_end[];
extern const unsigned char copperleaf_icon_start[];
extern const unsigned char copperleaf_icon_end[];
}

namespace platform {
namespace {

struct ResourceEntry {
    const char* type;
    int id;
    const unsigned char* start;
    const unsigned char* end;
};

// Entries are keyed by type and id; the ids equal resources::kSkinArchiveId and kWindowIconId.
const ResourceEntry kResources[] = {
    {"ZIPRES", 138, copperleaf_skin_zip_start, copperleaf_skin_zip_end},
    {"ICON", 143, copperleaf_icon_start, copperleaf_icon_end},
};

}  // namespace

// Linear search for the first matching entry; on no match `bytes` is left untouched.
bool findResource(const std::string& type, int id, ResourceBytes& bytes) {
    for (const ResourceEntry& entry : kResources) {
        if (type == entry.type && id == entry.id) {
            bytes.data = entry.start;
            bytes.size = static_cast<size_t>(entry.end - entry.start);
            return true;
        }
    }
    return false;
}

// Always succeeds; the four parts come from the version macros compiled in.
bool ownFileVersion(FileVersion& version) {
    version = FileVersion{COPPERLEAF_VERSION_MAJOR, COPPERLEAF_VERSION_MINOR,
                          COPPERLEAF_VERSION_PATCH, COPPERLEAF_VERSION_TWEAK};
    return true;
}

}  // namespace platform
