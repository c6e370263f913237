// The install workflow.
#include "src/Common/InstallUIMainWnd.h"

unsigned InstallUIMainWnd::InstallThreadFunc(void*) { return 0; }
void InstallUIMainWnd::OnDownloadProgress(int64_t, int64_t) {}
void InstallUIMainWnd::clearAppData() {}
void InstallUIMainWnd::ShowInstallFailed() {}
std::string InstallUIMainWnd::GetInstallerFileName() const { return {}; }
std::string InstallUIMainWnd::GetProductExePath() const { return {}; }
void InstallUIMainWnd::endWorkflow(bool) {}
