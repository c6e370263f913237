// The first language from the user's interface language.
#include "src/Common/InstallUIMainWnd.h"

void InstallUIMainWnd::DetectRegion() {}
