/*
 * Opens the embedded archive once, on the first call, through a function-local static; the result,
 * null included, is kept for every later call.
 */
#include "src/resources/SkinArchive.h"

#include "platform/Resources.h"

namespace resources {

const platform::ZipArchive* skinArchive() {
    static const std::unique_ptr<platform::ZipArchive> archive = [] {
        platform::ResourceBytes bytes;
        if (!platform::findResource("ZIPRES", kSkinArchiveId, bytes))
            return std::unique_ptr<platform::ZipArchive>();
        return platform::ZipArchive::openMemory(bytes.data, bytes.size);
    }();
    return archive.get();
}

}  // namespace resources
