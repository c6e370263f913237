// The demo product installer's command line, in the two forms product
// installers are run with (arguments as split by the caller, quotes removed):
//   Inno Setup form: /VERYSILENT /SP- /NORESTART /DIR=<folder>/ /LANG=<code> [/LOG=<file>]
//   NSIS form:       /S /NORESTART /D=<folder>/
// Switch names compare case-insensitively. Unknown switches are kept in
// `ignored` (real installers skip what they do not know).
#pragma once

#include <string>
#include <vector>

enum class SetupForm { Inno, Nsis };

struct SetupRequest {
    SetupForm form = SetupForm::Inno;
    std::string folder;    // absolute, without a trailing "/" (except "/" itself)
    std::string language;  // the /LANG= code; empty when not given
    std::string logFile;   // the /LOG= file; empty when not given
    bool silent = false;   // /VERYSILENT, /SILENT or /S
    std::vector<std::string> ignored;
};

// Reads `arguments` (argv[1]...). Returns false with a one-line `error` when
// there is no folder, the folder is not absolute, or both forms are mixed.
bool parseSetupCommandLine(const std::vector<std::string>& arguments, SetupRequest& request,
                           std::string& error);
