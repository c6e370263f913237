// The name the product installer is saved under in the working folder.
#pragma once

#include <string>

// The part of `downloadUrl` after its last "/" (all of it without a "/"), cut
// before its last "." (nothing cut without a "."), then `softwareVersion`,
// then ".exe". "https://h/p/setup.exe" with "8.1.0" gives "setup8.1.0.exe".
std::string installerFileName(const std::string& downloadUrl, const std::string& softwareVersion);
