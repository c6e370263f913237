// Checks of the machine before installing.
#include "src/Common/InstallUIMainWnd.h"

bool InstallUIMainWnd::AppIsRunning() { return true; }
bool InstallUIMainWnd::PrepareInstallDir() { return false; }
bool InstallUIMainWnd::CheckDiskSpace() { return false; }
bool InstallUIMainWnd::IsPathPendingRename(const std::string&) { return false; }
int InstallUIMainWnd::StopProductService() { return 0; }
bool InstallUIMainWnd::UpdateDiskSpaceLabels(const std::string&) { return false; }
bool InstallUIMainWnd::ReadUninstallValue(const std::string&, std::string&) { return false; }
bool InstallUIMainWnd::WriteUninstallValue(const std::string&, const std::string&) { return false; }
