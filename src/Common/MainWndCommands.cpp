// The main window's answers to the user and to its own messages.
#include "src/Common/InstallUIMainWnd.h"

void InstallUIMainWnd::notify(const uikit::Notification& n) { Window::notify(n); }
void InstallUIMainWnd::OnClick(const uikit::Notification&) {}
void InstallUIMainWnd::OnItemSelect(const uikit::Notification&) {}
void InstallUIMainWnd::OnHeaderClick(const uikit::Notification&) {}
void InstallUIMainWnd::StartInstall() {}
void InstallUIMainWnd::BrowseInstallFolder() {}
void InstallUIMainWnd::StartProduct() {}
void InstallUIMainWnd::OnSysCommandClose() {}
bool InstallUIMainWnd::ResponseDefaultKeyEvent(uikit::Key) { return false; }
void InstallUIMainWnd::ResizeForSettings(bool) {}
void InstallUIMainWnd::StopSlideTimer() {}
void InstallUIMainWnd::postMessage(int) {}
void InstallUIMainWnd::HandleMessage(int) {}
void InstallUIMainWnd::ShowProgress(double) {}
void InstallUIMainWnd::onTimer(int) {}
void InstallUIMainWnd::onCloseRequest() {}
