// Choosing the download address.
#include "src/Common/InstallUIMainWnd.h"

std::string InstallUIMainWnd::checkRemotePath(std::vector<std::string>) { return {}; }
std::string InstallUIMainWnd::getPageDownloadUrl() { return {}; }
bool InstallUIMainWnd::isForbidCDN() { return false; }
bool InstallUIMainWnd::addRequestTooMuchTimes() { return false; }
bool InstallUIMainWnd::GetDownloadFolder(std::string&) { return false; }
