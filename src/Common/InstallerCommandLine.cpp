/*
 * Builds the product installer's silent command line in its Inno Setup or NSIS form, names the
 * installer's log file after the product and a timestamp, and measures a command line in UTF-16
 * units so its length can be checked against kInstallerCommandLineUnits.
 */
#include "src/Common/InstallerCommandLine.h"

#include <cstdio>

#include "platform/Paths.h"

std::string installerCommandLine(const InstallerCommandLineInput& input) {
    const std::string folder = input.folder + platform::kPathSeparator;
    if (!input.inno)
        return " /S /NORESTART /D=" + folder;
    std::string line =
        " /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + "\" /LANG=" + input.languageCode;
    if (!input.installerLog.empty())
        line += " /LOG=\"" + input.installerLog + "\"";
    return line;
}

std::string installerLogName(const std::string& softwareName, const platform::LocalTime& time) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_Setup_%.4d%.2d%.2d%.2d%.2d%.2d.log", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return softwareName + stamp;
}

// Counts each lead byte once and skips continuation bytes; a four-byte lead (0xF0 and up) counts
// as a surrogate pair, so "é" (two bytes) gives 1 and a four-byte character gives 2.
size_t utf16Units(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80)
            continue;                // continuation byte
        units += c >= 0xF0 ? 2 : 1;  // four-byte sequences need a surrogate pair
    }
    return units;
}
