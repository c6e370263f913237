// The message box over the main window.
#include "src/Common/InstallUIMainWnd.h"

void InstallUIMainWnd::ShowMessage(int) {}
