// The message box over the main window.
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/MessageBoxWnd.h"
#include "uikit/Host.h"

void InstallUIMainWnd::ShowMessage(int kind) {
    const int language = languageIndex();
    // From another thread the UI thread runs the dialog's modal loop while
    // this thread waits for it to close.
    host().invoke([this, kind, language] {
        MessageBoxWnd box(host(), skin(), kind, language);
        MessageBoxWnd* const outer = messageBox_;
        messageBox_ = &box;
        box.Show(*this);
        messageBox_ = outer;
        // A dialog that opened over another one re-enabled this window as it
        // closed; the outer one is still open.
        if (outer != nullptr && outer->isCreated() && native() != nullptr)
            native()->setEnabled(false);
    });
}
