// The product installer's command line, in the two forms the product's
// installers understand. It is logged as built, then split into arguments
// (platform::splitInstallerCommandLine) and passed without a shell.
#pragma once

#include <cstddef>
#include <string>

#include "platform/LocalTime.h"

struct InstallerCommandLineInput {
    bool inno = true;          // Inno Setup form; false: NSIS form
    std::string folder;        // the installation folder, no trailing separator
    std::string languageCode;  // the /LANG= value (Inno Setup form only)
    std::string installerLog;  // the /LOG= file; empty: no /LOG= (Inno Setup form only)
};

// Inno Setup: ` /VERYSILENT /SP- /NORESTART /DIR="<folder>/" /LANG=<code>`
// followed by ` /LOG="<log>"` when a log file is named. NSIS:
// ` /S /NORESTART /D=<folder>/` (no quotes: /D= takes the rest of the line).
// The folder ends with the path separator where the installers expect one.
std::string installerCommandLine(const InstallerCommandLineInput& input);

// The installer log's file name: "<softwareName>_Setup_YYYYMMDDhhmmss.log".
std::string installerLogName(const std::string& softwareName, const platform::LocalTime& time);

// The command line's length in UTF-16 units (the unit of the buffer the
// installers' command lines were designed to fit).
size_t utf16Units(const std::string& text);

// The command-line buffer: 1024 UTF-16 units including the terminating NUL.
constexpr size_t kInstallerCommandLineUnits = 1024;
