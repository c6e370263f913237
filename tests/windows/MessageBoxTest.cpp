// The message box over the real main window: each kind's texts, icon and
// buttons from the packed language files, what each button does, the dialog
// opened from the UI thread and from another thread, and the keyboard.
#include "src/Common/MessageBoxWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Control.h"
#include "uikit/MarkupBuilder.h"

namespace {

using windows_testing::MainWndFixture;

// Icon paths that the dialog's "iconimage" control is expected to carry as its background image.
// In kKindTexts, kinds 2 and 3 expect the help icon and every other kind expects the exclamation
// icon.
const char kHelp[] = "skin/message_help.png";
const char kExclamation[] = "skin/message_exclamation.png";

// What one dialog showed, and what became of it.
struct Seen {
    // Only record sets this, so it stays false when the poll never found a created dialog.
    bool opened = false;
    std::string icon, describe, question, yes, no;
    bool noShown = false;
    // Name of the control holding the keyboard focus when the dialog was recorded, or empty when
    // no control has it.
    std::string focused;
    // Read from the main window while the dialog is up. False there means the dialog is modal over
    // it.
    bool ownerEnabled = true;
    // Still open after the answer: the answer did not close it (it ended the process).
    bool leftOpen = false;
};

// Every test here goes through open(), which records a dialog's state before answering it. Process
// endings are captured in endCodes instead of really ending the test binary.
class MessageBoxTest : public MainWndFixture {
  protected:
    MessageBoxTest() {
        // Replaces the real process ending with a recorder. A case that "ends the process" then
        // leaves one code in endCodes, and the test keeps running. The destructor restores the
        // default by passing nullptr.
        uikit::Host::setProcessEnder([this](int code) { endCodes.push_back(code); });
    }
    ~MessageBoxTest() override { uikit::Host::setProcessEnder(nullptr); }

    // Opens the dialog of `kind` (from the UI thread, or from a worker that
    // waits for it), records what it shows, then lets `answer` act on it.
    Seen open(int kind, const std::function<void(MessageBoxWnd&)>& answer,
              bool fromWorker = false) {
        // Filled in by record from inside the dialog's own loop, and returned after ShowMessage
        // has come back.
        Seen seen;
        // Atomic because, with fromWorker, the worker writes it while this thread reads it in the
        // pump loop.
        std::atomic<bool> done{false};
        // Reposts itself until the dialog exists and is created. It relies on ShowMessage running
        // posted tasks while the dialog is open, because seen is only filled in from here.
        std::function<void()> poll = [&] {
            MessageBoxWnd* box = window->messageBox();
            // Once ShowMessage has returned, a poll still in the queue does nothing.
            if (done)
                return;
            if (box == nullptr || !box->isCreated()) {
                host.post(poll);
                return;
            }
            // Recorded before the answer runs, so seen holds the dialog's opening state.
            record(*box, seen);
            // After the answer: a dialog the answer left open is closed here.
            host.post([&] {
                MessageBoxWnd* b = window->messageBox();
                if (b != nullptr && b->isCreated()) {
                    seen.leftOpen = true;
                    b->close(0);
                }
            });
            answer(*box);
        };
        host.post(poll);
        // The dialog is requested from another thread while this thread pumps the host queue until
        // that call returns. The dialog's creation, the poll and the answer therefore all run
        // here.
        if (fromWorker) {
            std::thread worker([&] {
                window->ShowMessage(kind);
                done = true;
            });
            while (!done)
                host.runPending();
            worker.join();
        } else {
            window->ShowMessage(kind);
            done = true;
        }
        // The answer may post further work, such as clearing the download. It must finish before
        // the caller checks files or endCodes.
        runPosted();  // what the answer posted to the main window
        return seen;
    }

    void record(MessageBoxWnd& box, Seen& seen) {
        seen.opened = true;
        // A missing text control yields "<missing>", which matches no language text, so the
        // comparison fails instead of crashing. The icon and the No button are dereferenced
        // directly below, so those two controls must exist.
        auto text = [&](const char* name) {
            uikit::Control* c = box.findControl(name);
            return c != nullptr ? c->text() : std::string("<missing>");
        };
        seen.icon = box.findControl("iconimage")->bkImage();
        seen.describe = text("msg_describe");
        seen.question = text("msg_question");
        seen.yes = text("btn_yes");
        seen.no = text("btn_no");
        seen.noShown = box.findControl("btn_no")->isShown();
        seen.focused = box.focusedControl() != nullptr ? box.focusedControl()->name() : "";
        seen.ownerEnabled = window->native()->isEnabled();
    }

    // Builds an answer that clicks the named control. A click the host reports as failed fails the
    // test and names the control.
    std::function<void(MessageBoxWnd&)> click(const char* name) {
        return [this, name](MessageBoxWnd& box) { EXPECT_TRUE(host.click(box, name)) << name; };
    }

    // The text of `key` in the message page of a language file of the archive.
    std::string messageText(const std::string& languageFile, const std::string& key) {
        // An empty key stands for a line the kind does not have. Its expected text is the empty
        // string, matching the empty question and No labels of the OK-only kinds.
        if (key.empty())
            return std::string();
        auto tree = uikit::MarkupBuilder(*skin).buildDetached("language/" + languageFile);
        uikit::Control* page = tree ? tree->findByName("message_page") : nullptr;
        uikit::Control* label = page ? page->findByName(key) : nullptr;
        // A missing file, page or label all give "<no key>", which never equals a shown text.
        return label ? label->text() : "<no " + key + ">";
    }

    // The downloaded installer and its task-info file, where the workflow keeps them.
    std::string downloadPath() {
        std::string folder;
        // Without a download folder, the expectation fails and the path is built from an empty
        // folder.
        EXPECT_TRUE(window->GetDownloadFolder(folder));
        return platform::joinPath(folder, window->GetInstallerFileName());
    }
    void placeDownload() {
        // Dummy contents are enough: the tests only check whether the two files exist.
        std::ofstream(downloadPath()) << "partial installer";
        std::ofstream(downloadPath() + ".xml") << "<tasks/>";
    }
    // Kept means both files exist and gone means neither does. If only one remains, both checks
    // are false, so the paired expectations in EachButtonDoesWhatItsKindSays catch it.
    bool downloadKept() {
        return platform::fileExists(downloadPath()) &&
               platform::fileExists(downloadPath() + ".xml");
    }
    bool downloadGone() {
        return !platform::fileExists(downloadPath()) &&
               !platform::fileExists(downloadPath() + ".xml");
    }

    // Codes passed to the process ender since the last clear().
    std::vector<int> endCodes;
};

// Each key names a label in the "message_page" of a language file. An empty key means that line is
// expected to be empty.
struct KindTexts {
    int kind;
    const char* icon;
    const char* describeKey;
    const char* questionKey;
    const char* yesKey;
    const char* noKey;
    bool noShown;
};

// Kinds 2 and 3 ask Yes/No with the help icon. Kinds 4 and 11 show OK alone with no question.
// Kinds 6 to 10 show Confirm/Cancel, but their Cancel button stays hidden.
const KindTexts kKindTexts[] = {
    {2, kHelp, "CancelDesText", "CancelQueText", "YesText", "NoText", true},
    {3, kHelp, "AppExistDesText", "AppExistQueText", "YesText", "NoText", true},
    {4, kExclamation, "PathErrorDesText", "", "OkButtonText", "", false},
    {6, kExclamation, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText",
     "CancelText", false},
    {7, kExclamation, "MD5FailDesText", "MD5FailQueText", "ConfirmText", "CancelText", false},
    {8, kExclamation, "UrlFailDexText", "UrlFailQueText", "ConfirmText", "CancelText", false},
    {9, kExclamation, "InternetFailDesText", "InternetFailQueText", "ConfirmText", "CancelText",
     false},
    {10, kExclamation, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText",
     "CancelText", false},
    {11, kExclamation, "NoEnoughSpaceDesText", "", "OkButtonText", "", false},
};

TEST_F(MessageBoxTest, EveryKindShowsItsIconTextsAndButtons) {
    createWindow();
    for (const char* file : {"language_english.xml", "language_japanese.xml"}) {
        // Index 0 is the English file and index 1 the Japanese file, matching the names in
        // messageText.
        window->setLanguageIndex(std::string(file) == "language_english.xml" ? 0 : 1);
        for (const KindTexts& k : kKindTexts) {
            SCOPED_TRACE(std::string(file) + " kind " + std::to_string(k.kind));
            // Closing with the title-bar button works for every kind. For kinds 8 to 10 it ends
            // the process, and the closer in open() shuts the dialog that is left open.
            const Seen seen = open(k.kind, click("closebtn"));
            ASSERT_TRUE(seen.opened);
            EXPECT_EQ(seen.icon, k.icon);
            EXPECT_EQ(seen.describe, messageText(file, k.describeKey));
            EXPECT_FALSE(seen.describe.empty());
            EXPECT_EQ(seen.question, messageText(file, k.questionKey));
            EXPECT_EQ(seen.yes, messageText(file, k.yesKey));
            EXPECT_EQ(seen.no, messageText(file, k.noKey));
            EXPECT_EQ(seen.noShown, k.noShown);
            EXPECT_EQ(seen.focused, "btn_yes") << "the keyboard starts on the first answer";
            EXPECT_FALSE(seen.ownerEnabled) << "modal over the main window";
        }
    }
    // After every dialog has closed, the main window is enabled again.
    EXPECT_TRUE(window->native()->isEnabled());
}

TEST_F(MessageBoxTest, JapaneseTextsAreNotTheEnglishOnes) {
    createWindow();
    window->setLanguageIndex(1);
    const Seen japanese = open(MessageBoxWnd::kCancelInstall, click("btn_no"));
    window->setLanguageIndex(0);
    const Seen english = open(MessageBoxWnd::kCancelInstall, click("btn_no"));
    EXPECT_NE(japanese.describe, english.describe);
    EXPECT_NE(japanese.yes, english.yes);
    EXPECT_EQ(japanese.describe, messageText("language_japanese.xml", "CancelDesText"));
}

TEST_F(MessageBoxTest, ALanguageWithoutAFileShowsEnglish) {
    createWindow();
    // Index 8 has no language file in the archive, so the dialog is expected to fall back to the
    // English texts.
    window->setLanguageIndex(8);  // Arabic: the archive has no language file for it
    const Seen seen = open(MessageBoxWnd::kNotEnoughSpace, click("btn_yes"));
    EXPECT_EQ(seen.describe, messageText("language_english.xml", "NoEnoughSpaceDesText"));
    EXPECT_EQ(seen.yes, messageText("language_english.xml", "OkButtonText"));
    EXPECT_FALSE(seen.noShown);
}

TEST_F(MessageBoxTest, EachButtonDoesWhatItsKindSays) {
    createWindow();
    const struct {
        int kind;
        const char* button;  // "close" is the window manager's close (Alt+F4)
        bool endsProcess;
        // Whether the downloaded installer and its ".xml" are deleted. When false, both files must
        // still exist.
        bool clearsDownload;
    } cases[] = {
        {2, "btn_yes", true, false},   {2, "btn_no", false, false},
        {2, "closebtn", false, false}, {2, "close", false, false},
        {3, "btn_yes", false, false},  {3, "btn_no", false, false},
        {3, "closebtn", false, false}, {4, "btn_yes", false, false},
        {4, "closebtn", false, false}, {6, "btn_yes", false, true},
        {6, "closebtn", false, false}, {7, "btn_yes", false, true},
        {7, "closebtn", false, false}, {8, "btn_yes", true, false},
        {8, "closebtn", true, false},  {8, "close", true, false},
        {9, "btn_yes", true, false},   {9, "closebtn", true, false},
        {10, "btn_yes", true, false},  {10, "closebtn", true, false},
        {11, "btn_yes", false, false}, {11, "closebtn", false, false},
    };
    // Per the table, only kind 2's Yes ends the process among the Yes/No kinds. Every answer to
    // kinds 8 to 10 ends it, and Yes on kinds 6 and 7 deletes the download.
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + c.button);
        // The process-ending codes and both download files are reset for each case, so the results
        // are per button.
        endCodes.clear();
        placeDownload();
        const std::string button = c.button;
        const Seen seen = open(c.kind, [&](MessageBoxWnd& box) {
            if (button == "close")
                host.requestClose(box);
            else
                EXPECT_TRUE(host.click(box, button));
        });
        EXPECT_EQ(endCodes, c.endsProcess ? std::vector<int>{0} : std::vector<int>{});
        // Ending the process leaves nothing to run: the dialog is never closed.
        EXPECT_EQ(seen.leftOpen, c.endsProcess);
        EXPECT_EQ(downloadGone(), c.clearsDownload);
        EXPECT_EQ(downloadKept(), !c.clearsDownload);
        EXPECT_TRUE(window->native()->isEnabled());
        // Holds even for the process-ending cases, because open() closes the dialog those leave
        // open.
        EXPECT_EQ(window->messageBox(), nullptr);
    }
}

TEST_F(MessageBoxTest, ADialogOfAnotherThreadRunsOnTheUiThreadWhileThatThreadWaits) {
    createWindow();
    const struct {
        int kind;
        bool endsProcess;
        bool clearsDownload;
    } cases[] = {
        {6, false, true}, {7, false, true}, {8, true, false}, {9, true, false}, {10, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        endCodes.clear();
        placeDownload();
        const Seen seen = open(c.kind, click("btn_yes"), /*fromWorker=*/true);
        ASSERT_TRUE(seen.opened);
        // Modal even when requested from the worker thread.
        EXPECT_FALSE(seen.ownerEnabled);
        EXPECT_EQ(seen.describe.empty(), false);
        EXPECT_EQ(endCodes, c.endsProcess ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(downloadGone(), c.clearsDownload);
    }
    EXPECT_TRUE(window->native()->isEnabled());
}

TEST_F(MessageBoxTest, EnterPressesTheFocusedButton) {
    createWindow();
    // Enter on the first answer: "Yes" of kind 2 ends the process.
    Seen seen = open(MessageBoxWnd::kCancelInstall,
                     [&](MessageBoxWnd& box) { host.pressKey(box, uikit::Key::Enter); });
    // The focus starts on btn_yes, so Enter answers Yes. For kind 2 that calls the process ender
    // with 0.
    EXPECT_EQ(endCodes, std::vector<int>{0});

    // Tab to "No", then Enter: the dialog closes and nothing else happens.
    endCodes.clear();
    seen = open(MessageBoxWnd::kCancelInstall, [&](MessageBoxWnd& box) {
        host.pressKey(box, uikit::Key::Tab);
        EXPECT_EQ(box.focusedControl(), box.findControl("btn_no"));
        host.pressKey(box, uikit::Key::Enter);
    });
    EXPECT_TRUE(endCodes.empty());
    // No ended the process-free way: the dialog closed itself before the closer in open() ran.
    EXPECT_FALSE(seen.leftOpen);

    // A kind with "OK" alone: Enter closes it.
    seen = open(MessageBoxWnd::kPathInvalid,
                [&](MessageBoxWnd& box) { host.pressKey(box, uikit::Key::Enter); });
    EXPECT_EQ(seen.focused, "btn_yes");
    EXPECT_FALSE(seen.leftOpen);
}

TEST_F(MessageBoxTest, TheDialogComesUpCentredOverTheRestoredMainWindow) {
    createWindow();
    // Minimised first, so opening the dialog must bring the main window back.
    window->minimize();
    uikit::Rect dialog;
    open(MessageBoxWnd::kProductRunning, [&](MessageBoxWnd& box) {
        // Bounds are taken while the dialog is open, before the click closes it.
        dialog = box.bounds();
        EXPECT_TRUE(host.click(box, "btn_yes"));
    });
    EXPECT_TRUE(window->isVisible()) << "a minimised main window comes back";
    const uikit::Rect main = window->bounds();
    EXPECT_EQ(dialog.width(), 500);
    EXPECT_EQ(dialog.height(), 190);
    // Equal margins on both sides mean the 500 × 190 dialog is centred on the main window.
    EXPECT_EQ(dialog.left - main.left, main.right - dialog.right);
    EXPECT_EQ(dialog.top - main.top, main.bottom - dialog.bottom);
}

TEST_F(MessageBoxTest, ADialogOverAnotherKeepsTheMainWindowDisabledUntilBothClose) {
    createWindow();
    bool enabledBetween = true;
    open(MessageBoxWnd::kCancelInstall, [&](MessageBoxWnd& outer) {
        // A second dialog (as from the workflow) opens over the first and closes.
        host.post([&] { host.click(*window->messageBox(), "btn_yes"); });
        window->ShowMessage(MessageBoxWnd::kPathInvalid);
        // Read with the outer dialog still open. The main window must stay disabled until the
        // outer one closes too.
        enabledBetween = window->native()->isEnabled();
        EXPECT_EQ(window->messageBox(), &outer);
        EXPECT_TRUE(host.click(outer, "btn_no"));
    });
    EXPECT_FALSE(enabledBetween);
    EXPECT_TRUE(window->native()->isEnabled());
}

}  // namespace
