// The skin archive linked into the executable (resource "ZIPRES" 138).
#pragma once

#include "platform/ZipArchive.h"

namespace resources {

constexpr int kSkinArchiveId = 138;
constexpr int kWindowIconId = 143;

// The embedded archive, opened on first use; lives for the whole process.
// Null only if the executable was linked without a readable archive.
const platform::ZipArchive* skinArchive();

}  // namespace resources
