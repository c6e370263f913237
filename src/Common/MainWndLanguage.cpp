// The window's languages.
#include "src/Common/InstallUIMainWnd.h"

int InstallUIMainWnd::ApplyLanguage() { return 0; }
bool InstallUIMainWnd::WriteInstalledLanguage() { return false; }
bool InstallUIMainWnd::IsInnoInstaller() const { return true; }
