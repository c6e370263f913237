// The installer's one message dialog: every question and error is shown in it
// by kind. The kind decides the icon, the texts (from the "message_page" of
// the current language's file), which buttons show and what each does. The
// buttons act themselves: they end the process, or hand the main window a
// message (quit, clear the download), or just close the dialog.
#pragma once

#include <string>

#include "uikit/Window.h"

class InstallUIMainWnd;
namespace uikit {
class Control;
class Label;
class SkinSource;
}  // namespace uikit

class MessageBoxWnd : public uikit::Window {
  public:
    static constexpr const char* kClassName = "MESSAGEBOX_UI_Frame";
    static constexpr const char* kTitle = "MSGUIDemo";
    static constexpr const char* kSkinFile = "MessageBox.xml";
    // The close codes: Yes pressed, anything else. Callers ignore them.
    static constexpr int kClosedByYes = 1;
    static constexpr int kClosedOtherwise = 2;

    // Message kinds in use.
    static constexpr int kCancelInstall = 2;
    static constexpr int kProductRunning = 3;
    static constexpr int kPathInvalid = 4;
    static constexpr int kInstallTimedOut = 6;
    static constexpr int kDigestFailed = 7;
    static constexpr int kNoServer = 8;
    static constexpr int kNetworkLost = 9;
    static constexpr int kDownloadStalled = 10;
    static constexpr int kNotEnoughSpace = 11;

    // `skin` holds the markup and the language files and must outlive the dialog.
    MessageBoxWnd(uikit::Host& host, const uikit::SkinSource& skin, int kind, int languageIndex);

    // Builds the dialog over `owner`, brings a minimised owner back, centres
    // the dialog on it and runs it modally (the owner disabled meanwhile).
    // Returns the close code when the dialog has closed, or 0 when its markup
    // cannot be built. UI thread.
    int Show(InstallUIMainWnd& owner);

    int kind() const { return kind_; }
    int languageIndex() const { return languageIndex_; }

  protected:
    // The set-up: the kind's icon, texts and buttons, then the keyboard focus
    // on the first visible answer button.
    void initWindow() override;
    void notify(const uikit::Notification& n) override;
    // The window manager's close (Alt+F4) acts as the close button.
    void onCloseRequest() override;

  private:
    void applyTexts();
    void onYes();
    void onNo();
    void onClose();
    // Ends the process at once (a test's replacement returns; so do we).
    void endProcess();

    const uikit::SkinSource& skin_;
    InstallUIMainWnd* mainWindow_ = nullptr;
    uikit::Control* minButton_ = nullptr;
    uikit::Control* closeButton_ = nullptr;
    uikit::Control* yesButton_ = nullptr;
    uikit::Control* noButton_ = nullptr;
    uikit::Control* icon_ = nullptr;
    int kind_ = 0;
    uikit::Label* describe_ = nullptr;
    uikit::Label* question_ = nullptr;
    int languageIndex_ = 0;
};
