// Behaviour of the controls as the user drives them: check box order,
// option groups, combo selection, edit typing, keyboard focus, captions.
#include <gtest/gtest.h>

#include "tests/uikit/KitFixture.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Option.h"
#include "uikit/Progress.h"

namespace uikit {
namespace {

// The fixture provides `host`, `source` and `makeWindow`, used throughout.
class ControlsTest : public uikit_testing::KitFixture {};

TEST_F(ControlsTest, CheckBoxClickArrivesBeforeItsStateChanges) {
    auto w = makeWindow(R"(<Window size="200,50"><HorizontalLayout>
        <CheckBox name="license_checkbox" selected="true"/><Button name="install_btn"/>
        </HorizontalLayout></Window>)");
    auto* box = w->find<CheckBox>("license_checkbox");
    // The handler decides from the state it reads during "click".
    w->onNotification("click", [&](const Notification& n) {
        if (n.sender == box)
            w->findControl("install_btn")->setEnabled(!box->isSelected());
    });
    ASSERT_TRUE(host.click(*w, "license_checkbox"));
    // One mouse click on a check box gives exactly two notifications, "click" before
    // "selectchanged".
    ASSERT_EQ(2u, w->log.size());
    EXPECT_EQ("click", w->log[0].type);
    EXPECT_TRUE(w->log[0].selectedAtDelivery);  // still the old state
    EXPECT_EQ("selectchanged", w->log[1].type);
    EXPECT_FALSE(w->log[1].selectedAtDelivery);
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(w->findControl("install_btn")->isEnabled());

    // On the second click the box reads false during "click", so the button is enabled again;
    // log[2] is that click's old state.
    host.click(*w, "license_checkbox");
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(w->findControl("install_btn")->isEnabled());
    EXPECT_FALSE(w->log[2].selectedAtDelivery);
}

TEST_F(ControlsTest, OptionGroupSelectsOneAndReportsChangesOnly) {
    auto w = makeWindow(R"(<Window size="300,50"><HorizontalLayout>
        <Option name="dot1" group="dots" selected="true"/><Option name="dot2" group="dots"/>
        <Option name="dot3" group="dots"/><Option name="solo"/></HorizontalLayout></Window>)");
    auto* dot1 = w->find<Option>("dot1");
    auto* dot2 = w->find<Option>("dot2");
    auto* dot3 = w->find<Option>("dot3");
    // Selecting dot2 in group "dots" deselects dot1, and only dot2's change is reported.
    host.click(*w, "dot2");
    ASSERT_EQ(2u, w->log.size());
    EXPECT_EQ("click", w->log[0].type);
    EXPECT_EQ("selectchanged", w->log[1].type);
    EXPECT_EQ("dot2", w->log[1].sender);
    EXPECT_FALSE(dot1->isSelected());
    EXPECT_TRUE(dot2->isSelected());

    host.click(*w, "dot2");  // already selected: a click, no change
    EXPECT_EQ(3u, w->log.size());

    // The log grows by one entry only: dot2 losing its selection is not reported, only dot3
    // gaining it.
    dot3->select(true);  // from code: the change is reported
    ASSERT_EQ(4u, w->log.size());
    EXPECT_EQ("selectchanged", w->log[3].type);
    EXPECT_EQ("dot3", w->log[3].sender);
    EXPECT_FALSE(dot2->isSelected());
    dot3->select(true);
    EXPECT_EQ(4u, w->log.size());

    // "solo" is in no group, so it toggles on each click and leaves dot3 selected.
    host.click(*w, "solo");  // without a group an option toggles
    EXPECT_TRUE(w->find<Option>("solo")->isSelected());
    EXPECT_TRUE(dot3->isSelected());
    host.click(*w, "solo");
    EXPECT_FALSE(w->find<Option>("solo")->isSelected());
}

// A window that releases itself when it closes, as the installer's dialogs
// do: its owner slot is emptied in onFinalMessage.
class SelfReleasingWindow : public uikit_testing::RecordingWindow {
  public:
    // `slot` is the unique_ptr that owns this window, so the window holds a reference to its own
    // owner.
    SelfReleasingWindow(Host& host, std::unique_ptr<SelfReleasingWindow>& slot)
        : RecordingWindow(host), slot_(slot) {}

  protected:
    void initWindow() override {
        onNotification("click", [this](const Notification&) { close(1); });
    }
    // Resetting the slot deletes `this`; nothing may use a member after this line.
    void onFinalMessage() override { slot_.reset(); }  // destroys this window

  private:
    std::unique_ptr<SelfReleasingWindow>& slot_;
};

// A "click" handler that closes a self-releasing window destroys the option
// it came from: nothing may touch the option afterwards (ASan sees it).
TEST_F(ControlsTest, ClickHandlerThatReleasesTheWindowEndsTheClick) {
    struct Case {
        const char* control;
        bool byKeyboard;
    };
    // Each of the three controls is driven once by mouse and once by Space, six cases in all.
    for (const Case& c : {Case{"dot", false}, Case{"solo", false}, Case{"box", false},
                          Case{"dot", true}, Case{"solo", true}, Case{"box", true}}) {
        std::unique_ptr<SelfReleasingWindow> w;
        // `w` is passed by reference before it holds the window, so that the window can empty it
        // on close.
        w = std::make_unique<SelfReleasingWindow>(host, w);
        ASSERT_EQ(1, w->createFromText(*source, R"(<Window size="300,50"><HorizontalLayout>
            <Option name="dot" group="dots"/><Option name="solo"/><CheckBox name="box"/>
            </HorizontalLayout></Window>)",
                                       "MSGUIDemo"));
        w->show();
        if (c.byKeyboard) {
            w->setFocus(w->findControl(c.control));
            host.pressKey(*w, Key::Space);
        } else {
            EXPECT_TRUE(host.click(*w, c.control));
        }
        // The window must already be gone when the click or key returns, because the handler's
        // close released it.
        EXPECT_EQ(nullptr, w) << c.control << (c.byKeyboard ? " by key" : " by click");
        // Runs what the close left queued before the next case builds a new window.
        host.runPending();
    }
}

TEST_F(ControlsTest, ComboSelectionSkipsHiddenItemsAndReportsOnlyChanges) {
    auto w = makeWindow(R"(<Window size="200,200"><VerticalLayout>
        <Combo name="combo" height="28">
          <ListLabelElement text="A" selected="true"/><ListLabelElement text="B" visible="false"/>
          <ListLabelElement text="C"/></Combo><Control/></VerticalLayout></Window>)");
    auto* combo = w->find<Combo>("combo");
    // Item 1 ("B") is hidden and index 7 is past the three items. Both are refused with no
    // notification, and item 0 stays current.
    EXPECT_FALSE(combo->selectItem(1));  // hidden
    EXPECT_FALSE(combo->selectItem(7));  // out of range
    EXPECT_TRUE(w->log.empty());
    EXPECT_EQ(0, combo->currentIndex());

    // "itemselect" carries the new index and the previous one, here 2 and 0.
    EXPECT_TRUE(combo->selectItem(2));
    ASSERT_EQ(1u, w->log.size());
    EXPECT_EQ("itemselect", w->log[0].type);
    EXPECT_EQ(2, w->log[0].index);
    EXPECT_EQ(0, w->log[0].previous);
    EXPECT_NE(combo, w->focusedControl());  // selected without taking the focus
    // Selecting the current item again still returns true but raises nothing.
    EXPECT_TRUE(combo->selectItem(2));      // same selection: nothing raised
    EXPECT_EQ(1u, w->log.size());

    // The user's way: open the list, click an item.
    EXPECT_TRUE(host.selectItem(*w, "combo", 0));
    ASSERT_EQ(2u, w->log.size());
    EXPECT_EQ(0, w->log[1].index);
    EXPECT_FALSE(combo->isOpen());
    // Only visible items are offered in the open list, so hidden item 1 cannot be picked and item
    // 0 stays current.
    EXPECT_FALSE(host.selectItem(*w, "combo", 1));  // hidden items are not in the list
    EXPECT_EQ(0, combo->currentIndex());

    // Item tooltips show while the list is open.
    host.click(*w, "combo");
    ASSERT_TRUE(combo->isOpen());
    // The point 2 px inside item 2's rect lies on that item while the list is open.
    const Rect item = combo->listItemRect(2);
    EXPECT_EQ("", w->tooltipAt(Point{item.left + 2, item.top + 2}));
    combo->itemAt(2)->setTooltip("Italiano");
    EXPECT_EQ("Italiano", w->tooltipAt(Point{item.left + 2, item.top + 2}));
    host.pressKey(*w, Key::Escape);
    EXPECT_FALSE(combo->isOpen());

    // Keyboard: Down skips the hidden item.
    w->setFocus(combo);
    // From item 0, Down passes over hidden item 1 and lands on item 2.
    host.pressKey(*w, Key::Down);
    EXPECT_EQ(2, combo->currentIndex());
}

TEST_F(ControlsTest, EditTakesTypingCaretMovesAndLimits) {
    auto w = makeWindow(R"(<Window size="300,40"><HorizontalLayout>
        <Edit name="install_file_path_edit" maxchar="8"/></HorizontalLayout></Window>)");
    auto* edit = w->find<Edit>("install_file_path_edit");
    // maxchar counts characters, not bytes. "/opt/ü" is 6 characters though "ü" takes two bytes in
    // UTF-8.
    ASSERT_TRUE(host.type(*w, "install_file_path_edit", "/opt/ü"));
    EXPECT_EQ("/opt/ü", edit->text());
    host.pressKey(*w, Key::Left);
    host.pressKey(*w, Key::Backspace);
    // Left puts the caret before "ü", so Backspace removes the second "/".
    EXPECT_EQ("/optü", edit->text());
    host.typeText(*w, "xyzwv");  // only three more fit
    // "/optü" is 5 characters, so only "xyz" of "xyzwv" fits the limit of 8, inserted at the caret
    // before "ü".
    EXPECT_EQ("/optxyzü", edit->text());
    host.pressKey(*w, Key::Character, kControl, 'a');
    host.typeText(*w, "D:/Apps");
    EXPECT_EQ("D:/Apps", edit->text());
    // The caret is at the end after typing, so Shift+Home selects all of "D:/Apps" for Ctrl+X to
    // cut and Ctrl+V to paste back.
    host.pressKey(*w, Key::Home, kShift);
    host.pressKey(*w, Key::Character, kControl, 'x');
    EXPECT_EQ("", edit->text());
    host.pressKey(*w, Key::Character, kControl, 'v');
    EXPECT_EQ("D:/Apps", edit->text());
    size_t changes = 0;
    for (const auto& e : w->log)
        changes += e.type == "textchanged";
    EXPECT_EQ(w->log.size(), changes);
    // Six calls change the text (type, Backspace, two typeText, cut, paste), and each yields one
    // "textchanged". Moving the caret and Ctrl+A yield none.
    EXPECT_EQ(6u, changes);

    edit->setText("/opt/Copperleaf Salvage");  // from code: no notification
    EXPECT_EQ(6u, w->log.size());
    // After setText the caret sits at the end of the new text.
    EXPECT_EQ(edit->text().size(), edit->caret());
}

TEST_F(ControlsTest, KeyboardFocusSkipsHiddenAndDisabledAndSpaceClicks) {
    auto w = makeWindow(R"(<Window size="400,40"><HorizontalLayout>
        <Button name="first"/><Button name="off" enabled="false"/><Button name="gone" visible="false"/>
        <Label name="text"/><CheckBox name="box"/></HorizontalLayout></Window>)");
    // Tab passes over "off" (disabled), "gone" (hidden) and the Label, so focus goes first, box,
    // first. Shift+Tab from "first" wraps back to "box".
    host.pressKey(*w, Key::Tab);
    EXPECT_EQ("first", w->focusedControl()->name());
    host.pressKey(*w, Key::Tab);
    EXPECT_EQ("box", w->focusedControl()->name());
    host.pressKey(*w, Key::Tab);
    EXPECT_EQ("first", w->focusedControl()->name());
    host.pressKey(*w, Key::Tab, kShift);
    EXPECT_EQ("box", w->focusedControl()->name());
    host.pressKey(*w, Key::Space);
    EXPECT_TRUE(w->find<CheckBox>("box")->isSelected());
    host.pressKey(*w, Key::Tab);
    // Tab wraps from "box" to "first", where Enter clicks the button.
    host.pressKey(*w, Key::Enter);
    ASSERT_FALSE(w->log.empty());
    EXPECT_EQ("first", w->log.back().sender);
    EXPECT_EQ("click", w->log.back().type);

    const size_t before = w->log.size();
    // The click is still taken (true) but a disabled button raises no notification.
    EXPECT_TRUE(host.click(*w, "off"));  // a disabled button says nothing
    EXPECT_EQ(before, w->log.size());
}

TEST_F(ControlsTest, CaptionDragsExceptOnInteractiveControls) {
    // The caption is the top 50 px; pressing there starts a window drag unless an interactive
    // control is under the pointer.
    auto w = makeWindow(R"(<Window size="200,100" caption="0,0,0,50"><VerticalLayout>
        <HorizontalLayout height="50"><Label name="title" text="Setup"/><Button name="closebtn" width="20"/></HorizontalLayout>
        <Button name="below"/></VerticalLayout></Window>)");
    // (20,20) is on the Label inside the caption, so the press drags. (190,20) is on the 20 px
    // wide close button at the right edge, so the press is handled as a button press.
    EXPECT_EQ(PressResult::StartDrag, w->handleMouseDown(Point{20, 20}, MouseButton::Left));
    EXPECT_EQ(PressResult::Handled, w->handleMouseDown(Point{190, 20}, MouseButton::Left));
    w->handleMouseUp(Point{190, 20}, MouseButton::Left);
    ASSERT_EQ(1u, w->log.size());
    EXPECT_EQ("closebtn", w->log[0].sender);
    // (20,80) is below the caption, on button "below".
    EXPECT_EQ(PressResult::Handled, w->handleMouseDown(Point{20, 80}, MouseButton::Left));
    // A press outside a button that is released inside is no click, and vice versa.
    w->handleMouseUp(Point{20, 20}, MouseButton::Left);
    EXPECT_EQ(1u, w->log.size());
}

TEST_F(ControlsTest, ProgressClampsItsValue) {
    auto w = makeWindow(
        R"(<Window size="200,20"><Progress name="install_progress" value="5"/></Window>)");
    auto* bar = w->find<Progress>("install_progress");
    EXPECT_EQ(5, bar->value());
    // Values are held to 0..100: 140 becomes 100 and -3 becomes 0.
    bar->setValue(140);
    EXPECT_EQ(100, bar->value());
    bar->setValue(-3);
    EXPECT_EQ(0, bar->value());
}

}  // namespace
}  // namespace uikit
