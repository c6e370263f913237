/*
 * Maps a Windows interface-language identifier to a region name and a language index through a
 * linear search of kRegions. regionOf returns the first matching row, and falls back to a name
 * built from the identifier with index 0. isKnownRegion shares the same search. So isKnownRegion
 * is false exactly when regionOf has fallen back.
 */
#include "src/Common/RegionTable.h"

namespace {

struct RegionEntry {
    uint16_t languageId;
    const char* regionName;
    int languageIndex;
};

// Names repeat across rows ("Spain" twice, "Canada" under indices 0 and 5), so a region name alone
// does not identify a row or a language.
constexpr RegionEntry kRegions[kRegionCount] = {
    // English
    {0x0409, "America", 0},
    {0x0809, "Britain", 0},
    {0x0C09, "Australia", 0},
    {0x1009, "Canada", 0},
    {0x1409, "New Zealand", 0},
    {0x1809, "Ireland", 0},
    {0x1C09, "S. Africa", 0},
    {0x2009, "Jamaica", 0},
    {0x2409, "Caribbean", 0},
    {0x2809, "Belize", 0},
    {0x2C09, "Trinidad", 0},
    // Japanese, simplified Chinese
    {0x0411, "Japan", 1},
    {0x0804, "China", 2},
    // Spanish
    {0x040A, "Spain", 3},
    {0x080A, "Mexico", 3},
    {0x0C0A, "Spain", 3},
    {0x100A, "Guatemala", 3},
    {0x140A, "Costa Rica", 3},
    {0x180A, "Panama", 3},
    {0x1C0A, "Dominican Republic", 3},
    {0x200A, "Venezuela", 3},
    {0x240A, "Columbia", 3},
    {0x280A, "Peru", 3},
    {0x2C0A, "Argentina", 3},
    {0x300A, "Ecuador", 3},
    {0x340A, "Chile", 3},
    {0x380A, "Uruguay", 3},
    {0x3C0A, "Paraguay", 3},
    {0x400A, "bolivia", 3},
    {0x440A, "Salvatore", 3},
    {0x480A, "Honduras", 3},
    {0x4C0A, "Nicaragua", 3},
    {0x500A, "Puerto Rico", 3},
    // German
    {0x0407, "Germany", 4},
    {0x0807, "Switzerland", 4},
    {0x0C07, "Austria", 4},
    {0x1007, "Luxembourg", 4},
    {0x1407, "Liechtenstein", 4},
    // French
    {0x040C, "France", 5},
    {0x080C, "Belgium", 5},
    {0x0C0C, "Canada", 5},
    {0x100C, "Switzerland", 5},
    {0x140C, "Luxembourg", 5},
    // Russian, Portuguese, Arabic, Italian, traditional Chinese
    {0x0419, "Russia", 6},
    {0x0416, "Brazil", 7},
    {0x0816, "Portugal", 7},
    {0x0401, "Arab", 8},
    {0x0410, "Italy", 9},
    {0x0810, "Swiss", 9},
    {0x0404, "Taiwan", 10},
    {0x0C04, "HongKong", 10},
};

// Returns the first row whose identifier equals languageId, or nullptr when none does.
const RegionEntry* find(uint16_t languageId) {
    for (const RegionEntry& entry : kRegions) {
        if (entry.languageId == languageId)
            return &entry;
    }
    return nullptr;
}

}  // namespace

RegionMatch regionOf(uint16_t languageId) {
    if (const RegionEntry* entry = find(languageId))
        return {entry->regionName, entry->languageIndex};
    // For example, regionOf(1234) gives "Unknown--1234" and index 0. By its index alone, that
    // result looks the same as a real English row.
    return {"Unknown--" + std::to_string(languageId), 0};
}

// A caller that must tell a real index 0 from the fallback checks this.
bool isKnownRegion(uint16_t languageId) {
    return find(languageId) != nullptr;
}
