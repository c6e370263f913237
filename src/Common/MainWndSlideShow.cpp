// The progress page's slide show.
#include "src/Common/InstallUIMainWnd.h"

void InstallUIMainWnd::StartSlideShow() {}
void InstallUIMainWnd::OnSlideTimer() {}
void InstallUIMainWnd::OnSelectChanged(const uikit::Notification&) {}
