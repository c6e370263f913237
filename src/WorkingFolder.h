// The installer's working folder: <user's temporary folder>/<Software_name>.
// It holds the run log, the download with its task-info and marker files and
// the trial downloads.
#pragma once

#include <string>

#include "src/CConfigure.h"

// Works out the working folder of `config` and creates it as a private folder
// (see platform/PrivateFolder.h). Returns 1 with the folder, or 0 with the
// reason when the configuration is not loaded, there is no temporary folder,
// or the folder is not safe to use.
int makeWorkingFolder(const CConfigure& config, std::string& folder, std::string& why);
