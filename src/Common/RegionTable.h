// The region of the user's interface language: 51 Windows language
// identifiers, each with a region name (used exactly as written) and the
// language index (a row of the language table) the window starts in.
#pragma once

#include <cstdint>
#include <string>

struct RegionMatch {
    std::string regionName;
    int languageIndex = 0;
};

constexpr int kRegionCount = 51;

// The region of `languageId`; an identifier missing from the table gives
// "Unknown--<identifier in decimal>" and English (index 0).
RegionMatch regionOf(uint16_t languageId);

// Whether `languageId` is one of the table's identifiers.
bool isKnownRegion(uint16_t languageId);
