// Keyboard use on the headless host: Tab reaches only controls the user can
// see, Enter presses only a button in sight, a window chooses where the
// focus starts, and a window may keep keys from its controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/uikit/KitFixture.h"
#include "uikit/Container.h"
#include "uikit/TabLayout.h"

namespace uikit {
namespace {

using uikit_testing::RecordingWindow;

class KeyboardTest : public uikit_testing::KitFixture {
  protected:
    // The names Tab visits, from no focus, until it comes round again.
    std::vector<std::string> tabOrder(Window& w) {
        // Clearing the focus makes the first Tab start from the beginning of the order.
        w.setFocus(nullptr);
        std::vector<std::string> names;
        // The cap of 20 presses ends the loop even if the cycle never returns to the first
        // control. The loop also stops when Tab leaves no focus, so each name is listed once.
        for (int i = 0; i < 20; ++i) {
            host.pressKey(w, Key::Tab);
            if (w.focusedControl() == nullptr ||
                (!names.empty() && names.front() == w.focusedControl()->name()))
                break;
            names.push_back(w.focusedControl()->name());
        }
        return names;
    }

    size_t clicks(const RecordingWindow& w, const std::string& sender) {
        size_t n = 0;
        for (const auto& e : w.log)
            n += e.type == "click" && e.sender == sender;
        return n;
    }
};

// A main window whose settings panel lies below the visible area until the
// window grows, with a hidden row, a tab page and a scrolled list.
constexpr const char* kPanelWindow = R"(<Window size="300,400"><VerticalLayout>
    <HorizontalLayout height="100">
      <Button name="install_btn"/><CheckBox name="license_checkbox"/>
      <HorizontalLayout name="hidden_row" visible="false"><Button name="in_hidden_row"/></HorizontalLayout>
      <TabLayout name="pages"><Button name="page0_btn"/><Button name="page1_btn"/></TabLayout>
    </HorizontalLayout>
    <VerticalLayout height="60" vscrollbar="true">
      <Button name="list_top" height="60"/><Button name="list_bottom" height="60"/>
    </VerticalLayout>
    <HorizontalLayout height="40">
      <Control/><Button name="outside_float" float="true" pos="0,50,40,70"/>
    </HorizontalLayout>
    <HorizontalLayout name="settings_panel" height="200">
      <Combo name="language_combox"><ListLabelElement text="English" selected="true"/></Combo>
      <Edit name="install_file_path_edit"/><Button name="browser_btn"/>
    </HorizontalLayout>
  </VerticalLayout></Window>)";

// The steps are cumulative: each change builds on the previous one and is never undone. A control
// is left out of the order if it is hidden, on an unselected tab page, or scrolled out of its
// list. No step's order includes outside_float or the plain Control.
TEST_F(KeyboardTest, TabReachesOnlyControlsInSight) {
    auto w = makeWindow(kPanelWindow);
    // At 200 px high, the rows of 100, 60 and 40 fill the client area exactly, so the settings
    // panel starts at y 200, just outside it.
    w->resize(300, 200);  // the panel closed: it lies below the client area
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> order;
    };
    const std::vector<Step> steps = {
        {"panel closed", [] {}, {"install_btn", "license_checkbox", "page0_btn", "list_top"}},
        {"panel open", [&] { w->resize(300, 400); },
         {"install_btn", "license_checkbox", "page0_btn", "list_top", "language_combox",
          "install_file_path_edit", "browser_btn"}},
        {"other tab page", [&] { w->find<TabLayout>("pages")->selectItem(1); },
         {"install_btn", "license_checkbox", "page1_btn", "list_top", "language_combox",
          "install_file_path_edit", "browser_btn"}},
        {"list scrolled", [&] { w->findControl("list_top")->parent()->scrollTo(60); },
         {"install_btn", "license_checkbox", "page1_btn", "list_bottom", "language_combox",
          "install_file_path_edit", "browser_btn"}},
        {"row shown, panel hidden",
         [&] {
             w->findControl("hidden_row")->setVisible(true);
             w->findControl("settings_panel")->setVisible(false);
         },
         {"install_btn", "license_checkbox", "in_hidden_row", "page1_btn", "list_bottom"}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(step.order, tabOrder(*w)) << step.what;
    }
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonOnlyWhileItIsInSight) {
    auto w = makeWindow(kPanelWindow);
    Control* browse = w->findControl("browser_btn");
    struct Case {
        const char* what;
        std::function<void()> hide;
        std::function<void()> show;
        // Every case counts its clicks against the running log, because the log is never cleared
        // between cases.
        bool keepsFocus;  // hiding the focused control itself drops the focus
    };
    const std::vector<Case> cases = {
        {"window shrunk", [&] { w->resize(300, 200); }, [&] { w->resize(300, 400); }, true},
        {"panel hidden", [&] { w->findControl("settings_panel")->setVisible(false); },
         [&] { w->findControl("settings_panel")->setVisible(true); }, true},
        {"button hidden", [&] { browse->setVisible(false); }, [&] { browse->setVisible(true); },
         false},
    };
    for (const Case& c : cases) {
        // The focus is set again for each case, because an earlier case may have moved or dropped
        // it.
        w->setFocus(browse);
        c.hide();
        const size_t before = clicks(*w, "browser_btn");
        host.pressKey(*w, Key::Enter);
        // While the button is out of sight, neither Enter nor Space may click it.
        host.pressKey(*w, Key::Space);
        EXPECT_EQ(before, clicks(*w, "browser_btn")) << c.what;
        c.show();
        host.pressKey(*w, Key::Enter);
        // After the button is shown again, Enter clicks once only if the focus survived the
        // hiding.
        EXPECT_EQ(before + (c.keepsFocus ? 1 : 0), clicks(*w, "browser_btn")) << c.what;
    }
    // Typing into a field out of sight changes nothing either.
    w->setFocus(w->findControl("install_file_path_edit"));
    // Shrinking the window pushes the focused edit below the client area, so the typed text must
    // be discarded.
    w->resize(300, 200);
    host.typeText(*w, "/tmp");
    EXPECT_EQ("", w->findControl("install_file_path_edit")->text());
    EXPECT_FALSE(w->wantsTextInput());
}

// A dialog that starts with the focus on its first button.
class Box : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;

  protected:
    // The initial focus is only requested here. The click handler closes the dialog with 1 for
    // btn_yes and 2 for any other button; runModal returns that code.
    void initWindow() override {
        setInitialFocus(findControl("btn_yes"));
        onNotification(
            "click", [this](const Notification& n) { close(n.senderName() == "btn_yes" ? 1 : 2); });
    }
};

constexpr const char* kBox = R"(<Window size="300,100"><HorizontalLayout>
    <Button name="closebtn"/><Button name="btn_yes"/><Button name="btn_no"/></HorizontalLayout></Window>)";

TEST_F(KeyboardTest, ADialogOpensWithTheFocusItAskedForAndEnterPressesIt) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int code;
    };
    // Enter and Space both press the focused btn_yes. One Tab moves to btn_no, and a second wraps
    // round to closebtn, so both give code 2.
    for (const Case& c : {Case{"Enter", {Key::Enter}, 1}, Case{"Space", {Key::Space}, 1},
                          Case{"Tab, Enter", {Key::Tab, Key::Enter}, 2},
                          Case{"Tab twice (round to closebtn), Enter", {Key::Tab, Key::Tab, Key::Enter}, 2}}) {
        Box box(host);
        ASSERT_EQ(1, box.createFromText(*source, kBox, "MSGUIDemo"));
        EXPECT_EQ(nullptr, box.focusedControl());  // not before it is shown
        std::string focusedAtOpen;
        // The posted task runs inside the modal loop after the dialog is shown. That is when the
        // initial focus has been applied and keys can reach the buttons.
        host.post([&] {
            focusedAtOpen = box.focusedControl() ? box.focusedControl()->name() : "";
            for (Key k : c.keys)
                host.pressKey(box, k);
        });
        EXPECT_EQ(c.code, box.runModal()) << c.what;
        EXPECT_EQ("btn_yes", focusedAtOpen) << c.what;
    }
}

// If the requested control is hidden at show time, no focus is set and Enter does nothing. The
// request is kept and applied on a later show.
TEST_F(KeyboardTest, TheInitialFocusWaitsForAControlInSight) {
    Box box(host);
    ASSERT_EQ(1, box.createFromText(*source, kBox, "MSGUIDemo"));
    box.findControl("btn_yes")->setVisible(false);
    box.show(true);
    EXPECT_EQ(nullptr, box.focusedControl());
    host.pressKey(box, Key::Enter);
    EXPECT_TRUE(box.log.empty());
    box.findControl("btn_yes")->setVisible(true);
    box.show(true);
    EXPECT_EQ("btn_yes", box.focusedControl()->name());
    // Once the user has moved the focus, hiding and showing keep that choice instead of going back
    // to the initial focus.
    box.setFocus(box.findControl("btn_no"));  // the user's choice is kept
    box.hide();
    box.show(true);
    EXPECT_EQ("btn_no", box.focusedControl()->name());
}

// A window with no default button: Enter and Escape do nothing on it.
class NoDefaultKeys : public RecordingWindow {
  public:
    using RecordingWindow::RecordingWindow;

  protected:
    // Returning true consumes Enter and Escape before the focused control sees them. Every other
    // key returns false and passes on.
    bool onKeyDown(const KeyEvent& key) override {
        return key.key == Key::Enter || key.key == Key::Escape;
    }
};

TEST_F(KeyboardTest, AWindowMayKeepKeysFromItsControls) {
    NoDefaultKeys w(host);
    ASSERT_EQ(1, w.createFromText(*source, kBox, "main"));
    w.show();
    w.setFocus(w.findControl("btn_yes"));
    host.pressKey(w, Key::Enter);
    host.pressKey(w, Key::Escape);
    EXPECT_TRUE(w.log.empty());
    // Space still presses btn_yes, and Tab still moves the focus to btn_no.
    host.pressKey(w, Key::Space);  // other keys still reach the button
    ASSERT_EQ(1u, w.log.size());
    host.pressKey(w, Key::Tab);
    EXPECT_EQ("btn_no", w.focusedControl()->name());
}

}  // namespace
}  // namespace uikit
