/*
 * Shows one message dialog whose kind picks a row of kKinds: the icon, the language-file keys of
 * the four texts, and whether No is hidden. Show stores the owner and creates the window;
 * initWindow, the Window set-up hook, finds the controls and applyTexts fills them from the
 * "message_page" of the chosen language's file. Clicks reach notify, which hands them to onYes,
 * onNo or onClose. What each does depends on the kind: end the process, post kClearDownload or
 * kQuit to the main window, or only close with a code.
 */
#include "src/Common/MessageBoxWnd.h"

#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/LanguageTable.h"
#include "src/support/Logging.h"
#include "uikit/Control.h"
#include "uikit/Host.h"
#include "uikit/Label.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/Notification.h"

namespace {

const char kHelpIcon[] = "skin/message_help.png";
const char kExclamationIcon[] = "skin/message_exclamation.png";

// What one kind shows and does. Empty keys give empty texts.
struct KindRow {
    int kind;
    const char* icon;
    const char* describeKey;
    const char* questionKey;
    const char* yesKey;
    const char* noKey;
    bool noHidden;
};

// A kind with no row here (1 or 5, say) makes findKind return nullptr. applyTexts then stops, and
// the dialog keeps the markup's own icon and texts.
const KindRow kKinds[] = {
    {MessageBoxWnd::kCancelInstall, kHelpIcon, "CancelDesText", "CancelQueText", "YesText",
     "NoText", false},
    {MessageBoxWnd::kProductRunning, kHelpIcon, "AppExistDesText", "AppExistQueText", "YesText",
     "NoText", false},
    {MessageBoxWnd::kPathInvalid, kExclamationIcon, "PathErrorDesText", "", "OkButtonText", "",
     true},
    {MessageBoxWnd::kInstallTimedOut, kExclamationIcon, "InstallRunTimeOutDesText",
     "InstallRunTimeOutQueText", "ConfirmText", "CancelText", true},
    {MessageBoxWnd::kDigestFailed, kExclamationIcon, "MD5FailDesText", "MD5FailQueText",
     "ConfirmText", "CancelText", true},
    {MessageBoxWnd::kNoServer, kExclamationIcon, "UrlFailDexText", "UrlFailQueText", "ConfirmText",
     "CancelText", true},
    {MessageBoxWnd::kNetworkLost, kExclamationIcon, "InternetFailDesText", "InternetFailQueText",
     "ConfirmText", "CancelText", true},
    {MessageBoxWnd::kDownloadStalled, kExclamationIcon, "InternetTimeoutDesText",
     "InternetTimeoutQueText", "ConfirmText", "CancelText", true},
    {MessageBoxWnd::kNotEnoughSpace, kExclamationIcon, "NoEnoughSpaceDesText", "", "OkButtonText",
     "", true},
};

// Linear search over the nine rows; the first row whose kind matches is returned.
const KindRow* findKind(int kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

std::string languageFilePath(int index) {
    return std::string("language/") + languageFileName(index);
}

// An empty key never reaches findByName. Like a key the page lacks, it gives an empty text, so
// kPathInvalid's "" question key clears the question label.
std::string pageText(uikit::Control& page, const char* key) {
    if (*key == '\0')
        return std::string();
    uikit::Control* label = page.findByName(key);
    return label != nullptr ? label->text() : std::string();
}

// These kinds (8, 9, 10) and those of clearsTheDownload (6, 7) do not overlap, so onNo's else-if
// order never hides one action behind the other.
bool endsTheProcess(int kind) {
    return kind == MessageBoxWnd::kNoServer || kind == MessageBoxWnd::kNetworkLost ||
           kind == MessageBoxWnd::kDownloadStalled;
}

bool clearsTheDownload(int kind) {
    return kind == MessageBoxWnd::kInstallTimedOut || kind == MessageBoxWnd::kDigestFailed;
}

}  // namespace

MessageBoxWnd::MessageBoxWnd(uikit::Host& host, const uikit::SkinSource& skin, int kind,
                             int languageIndex)
    : Window(host), skin_(skin), kind_(kind), languageIndex_(languageIndex) {}

int MessageBoxWnd::Show(InstallUIMainWnd& owner) {
    // Stored before create, because onYes and onNo read it once clicks arrive.
    mainWindow_ = &owner;
    // Any result other than 1 is a failure. The modal loop never runs, and 0 tells the caller no
    // close code exists.
    if (create(skin_, kSkinFile, kTitle, &owner) != 1) {
        LOG(INFO) << " MessageBoxWnd: cannot build " << kSkinFile;
        return 0;
    }
    owner.restore();
    centerWindow();
    return runModal();
}

void MessageBoxWnd::initWindow() {
    minButton_ = findControl("minbtn");
    closeButton_ = findControl("closebtn");
    yesButton_ = findControl("btn_yes");
    noButton_ = findControl("btn_no");
    icon_ = findControl("iconimage");
    describe_ = find<uikit::Label>("msg_describe");
    question_ = find<uikit::Label>("msg_question");
    applyTexts();
    // Yes is tried before No, so No takes focus only when Yes is missing or hidden. If neither is
    // visible, focus stays where it was.
    for (uikit::Control* button : {yesButton_, noButton_}) {
        if (button != nullptr && button->isVisible()) {
            setFocus(button);
            break;
        }
    }
}

void MessageBoxWnd::applyTexts() {
    uikit::MarkupBuilder builder(skin_);
    std::unique_ptr<uikit::Control> language =
        builder.buildDetached(languageFilePath(languageIndex_));
    // A language without a file of its own (Arabic) shows English rather than
    // a dialog without a word in it.
    if (!language)
        language = builder.buildDetached(languageFilePath(kEnglishIndex));
    // Neither the chosen language nor English could be built, so the markup's texts stay.
    if (!language)
        return;
    uikit::Control* page = language->findByName("message_page");
    const KindRow* row = findKind(kind_);
    if (page == nullptr || row == nullptr)
        return;
    if (icon_ != nullptr)
        icon_->setBkImage(row->icon);
    // Hiding does not stop the loop below from setting No's text. For kInstallTimedOut, the hidden
    // button still gets "CancelText".
    if (row->noHidden && noButton_ != nullptr)
        noButton_->setVisible(false);
    const std::pair<uikit::Control*, const char*> texts[] = {{yesButton_, row->yesKey},
                                                             {noButton_, row->noKey},
                                                             {describe_, row->describeKey},
                                                             {question_, row->questionKey}};
    for (const auto& [control, key] : texts) {
        if (control != nullptr)
            control->setText(pageText(*page, key));
    }
}

void MessageBoxWnd::notify(const uikit::Notification& n) {
    // Other notifications go to the base window, and clicks on controls other than these four are
    // dropped.
    if (n.type != "click" || n.sender == nullptr) {
        Window::notify(n);
        return;
    }
    if (n.sender == yesButton_)
        onYes();
    else if (n.sender == noButton_)
        onNo();
    else if (n.sender == closeButton_)
        onClose();
    else if (n.sender == minButton_)
        minimize();
}

void MessageBoxWnd::onCloseRequest() {
    onClose();
}

void MessageBoxWnd::onYes() {
    // For kCancelInstall, Yes confirms the cancel. The return keeps close from running when
    // endProcess comes back, as a test's replacement does.
    if (kind_ == kCancelInstall || endsTheProcess(kind_)) {
        endProcess();
        return;
    }
    if (clearsTheDownload(kind_) && mainWindow_ != nullptr)
        mainWindow_->postMessage(InstallUIMainWnd::kClearDownload);
    close(kClosedByYes);
}

void MessageBoxWnd::onNo() {
    // Unlike onYes and onClose, No on a process-ending kind does not end the process here. It
    // posts kQuit and leaves shutdown to the main window.
    if (mainWindow_ != nullptr && clearsTheDownload(kind_))
        mainWindow_->postMessage(InstallUIMainWnd::kClearDownload);
    else if (mainWindow_ != nullptr && endsTheProcess(kind_))
        mainWindow_->postMessage(InstallUIMainWnd::kQuit);
    close(kClosedOtherwise);
}

void MessageBoxWnd::onClose() {
    // The close button and Alt+F4 land here. For kinds 6 and 7 nothing is posted, so closing
    // leaves the download in place, unlike either answer button.
    if (endsTheProcess(kind_)) {
        endProcess();
        return;
    }
    close(kClosedOtherwise);
}

void MessageBoxWnd::endProcess() {
    // Exit code 0.
    host().endProcess(0);
}
