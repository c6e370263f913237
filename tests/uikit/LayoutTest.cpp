// Layout of a small window: fixed and shared sizes, insets, paddings, child
// padding, floats, visibility, tab pages and scrolling.
#include <gtest/gtest.h>

#include "tests/uikit/KitFixture.h"
#include "uikit/Container.h"
#include "uikit/Label.h"
#include "uikit/TabLayout.h"

namespace uikit {
namespace {

class LayoutTest : public uikit_testing::KitFixture {};

constexpr const char* kSample = R"(<Window size="300,200">
  <VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
    <Control name="top" height="30"/>
    <HorizontalLayout name="row" height="40" childpadding="4">
      <Control name="a" width="50"/>
      <Control name="b"/>
      <Control name="c" width="60" padding="2,3,4,5"/>
    </HorizontalLayout>
    <Control name="fill"/>
    <Control name="hidden" height="20" visible="false"/>
    <Control name="bottom" height="25" padding="0,0,0,5"/>
    <Control name="floater" float="true" pos="200,5,250,25"/>
  </VerticalLayout>
</Window>)";

// The inset leaves x 10 to 290. The row starts at 40 + 5 = 45. In the row, a ends at 60 and b
// starts 4 px later at 64. c's padding (left, top, right, bottom = 2, 3, 4, 5) puts it at 226 to
// 286 and 48 to 80. b takes the remaining 156 px. The hidden control takes no space, and bottom's
// bottom padding of 5 ends it at 185. That leaves fill 90 to 155. The floater keeps its pos.
TEST_F(LayoutTest, PlacesControlsOfASampleWindow) {
    auto w = makeWindow(kSample);
    struct Case {
        const char* name;
        Rect pos;
    };
    for (const Case& c :
         {Case{"root", {0, 0, 300, 200}}, Case{"top", {10, 10, 290, 40}},
          Case{"row", {10, 45, 290, 85}}, Case{"a", {10, 45, 60, 85}}, Case{"b", {64, 45, 220, 85}},
          Case{"c", {226, 48, 286, 80}}, Case{"fill", {10, 90, 290, 155}},
          Case{"bottom", {10, 160, 290, 185}}, Case{"floater", {200, 5, 250, 25}}}) {
        EXPECT_EQ(c.pos, w->findControl(c.name)->pos()) << c.name;
    }
}

TEST_F(LayoutTest, VisibilitySizeAndWindowChangesLayOutAgain) {
    auto w = makeWindow(kSample);
    w->findControl("hidden")->setVisible(true);
    w->layoutIfNeeded();
    // Showing hidden costs its 20 px plus one more child padding of 5, so fill shrinks from 65 to
    // 40 px.
    EXPECT_EQ((Rect{10, 90, 290, 130}), w->findControl("fill")->pos());
    EXPECT_EQ((Rect{10, 135, 290, 155}), w->findControl("hidden")->pos());

    w->findControl("top")->setFixedHeight(20);
    w->layoutIfNeeded();
    EXPECT_EQ((Rect{10, 10, 290, 30}), w->findControl("top")->pos());
    // Cutting top by 10 px gives that space to fill, which grows from 40 to 50 px.
    EXPECT_EQ(50, w->findControl("fill")->pos().height());

    w->resize(300, 360);
    w->layoutIfNeeded();
    // The extra 160 px of height go to fill (50 + 160 = 210). bottom ends at 360 - 10 inset - 5
    // padding = 345.
    EXPECT_EQ(210, w->findControl("fill")->pos().height());
    EXPECT_EQ(345, w->findControl("bottom")->pos().bottom);
}

// selectedid chooses the starting page. Only the selected page is shown and clickable, and it
// fills the whole layout. selectItem with an index past the end returns false and keeps the
// current page.
TEST_F(LayoutTest, TabLayoutShowsOnlyTheSelectedPage) {
    auto w = makeWindow(R"(<Window size="100,100"><TabLayout name="tabs" selectedid="1">
        <Button name="p0"/><Button name="p1"/><Button name="p2"/></TabLayout></Window>)");
    auto* tabs = w->find<TabLayout>("tabs");
    EXPECT_EQ(1, tabs->currentIndex());
    EXPECT_FALSE(w->findControl("p0")->isShown());
    EXPECT_TRUE(w->findControl("p1")->isShown());
    EXPECT_FALSE(host.click(*w, "p0"));  // not shown, so not clickable
    ASSERT_TRUE(host.click(*w, "p1"));
    EXPECT_TRUE(tabs->selectItem(2));
    EXPECT_FALSE(tabs->selectItem(3));
    EXPECT_EQ(2, tabs->currentIndex());
    EXPECT_EQ((Rect{0, 0, 100, 100}), w->findControl("p2")->pos());
    EXPECT_TRUE(host.click(*w, "p2"));
    // Only the two clicks on shown pages were logged; the one on p0 was not.
    ASSERT_EQ(2u, w->log.size());
    EXPECT_EQ("p1", w->log[0].sender);
    EXPECT_EQ("p2", w->log[1].sender);
}

TEST_F(LayoutTest, ScrollingContainerMovesItsContent) {
    auto w = makeWindow(R"(<Window size="100,100"><VerticalLayout name="list" vscrollbar="true">
        <Control name="c1" height="60"/><Control name="c2" height="60"/><Control name="c3" height="60"/>
        </VerticalLayout></Window>)");
    auto* list = w->find<Container>("list");
    EXPECT_TRUE(list->scrollBar().active());
    // Three 60-px children make 180 px in a 100-px view, so the largest offset is 80.
    EXPECT_EQ(80, list->scrollBar().maxOffset());
    // One positive wheel step scrolls down 60 px and moves c1's top to -60. Larger steps clamp at
    // 80, where c3's top is 120 - 80 = 40. Negative steps clamp at 0.
    host.wheel(*w, Point{50, 50}, 1);
    EXPECT_EQ(60, list->scrollOffset());
    EXPECT_EQ(-60, w->findControl("c1")->pos().top);
    host.wheel(*w, Point{50, 50}, 5);
    EXPECT_EQ(80, list->scrollOffset());
    EXPECT_EQ(40, w->findControl("c3")->pos().top);
    host.wheel(*w, Point{50, 50}, -9);
    EXPECT_EQ(0, list->scrollOffset());
    // Dragging the thumb down by the whole track scrolls to the end.
    const Rect thumb = list->scrollBar().thumb();
    const Point grab{(thumb.left + thumb.right) / 2, thumb.top + 2};
    // Moving onto the thumb first gives it the hover before the press. The 100-px drag is longer
    // than the track, so the offset clamps at the end.
    w->handleMouseMove(grab);
    w->handleMouseDown(grab, MouseButton::Left);
    w->handleMouseMove(Point{grab.x, grab.y + 100});
    w->handleMouseUp(Point{grab.x, grab.y + 100}, MouseButton::Left);
    EXPECT_EQ(80, list->scrollOffset());
}

TEST_F(LayoutTest, RichEditScrollsItsText) {
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Line of the licence agreement{n}";
    auto w = makeWindow(R"(<Window size="200,100"><VerticalLayout>
        <RichEdit name="license_text" vscrollbar="true" showhtml="true"/></VerticalLayout></Window>)");
    auto* text = w->find<RichEdit>("license_text");
    text->setText(longText);
    // The text must be measured by a render before its height, and so its scrolling, is known.
    host.render(*w);  // measures the text
    host.wheel(*w, Point{100, 50}, 2);
    // Two wheel steps of 60 px each give 120. The 1000-step wheel clamps at the end of the 40
    // lines.
    EXPECT_EQ(120, text->scrollOffset());
    host.wheel(*w, Point{100, 50}, 1000);
    const int end = text->scrollOffset();
    EXPECT_GT(end, 400);
    text->setText("short");  // new text starts at the top
    EXPECT_EQ(0, text->scrollOffset());
}

}  // namespace
}  // namespace uikit
