// Markup: value syntax, includes, defaults, fonts, unknown names, detached trees.
#include "uikit/MarkupBuilder.h"

#include <gtest/gtest.h>

#include "tests/uikit/KitFixture.h"
#include "uikit/Button.h"
#include "uikit/Color.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/ImageDesc.h"
#include "uikit/Label.h"
#include "uikit/Values.h"

namespace uikit {
namespace {

using uikit_testing::KitFixture;

// parseColor needs a leading '#' and six or eight hex digits. Six digits get an opaque 0xFF alpha.
// On failure the output keeps its prior value, the 0x12345678 sentinel.
TEST(ValueSyntaxTest, ParsesColoursRectsAndImages) {
    struct ColourCase {
        const char* text;
        bool ok;
        uint32_t argb;
    };
    for (const ColourCase& c :
         {ColourCase{"#FF3D3D3D", true, 0xFF3D3D3D}, ColourCase{"#30bf78", true, 0xFF30BF78},
          ColourCase{"#00000000", true, 0}, ColourCase{"30bf78", false, 0},
          ColourCase{"#30bf7", false, 0}, ColourCase{"#GG000000", false, 0}}) {
        Color out{0x12345678};
        EXPECT_EQ(c.ok, parseColor(c.text, out)) << c.text;
        EXPECT_EQ(c.ok ? c.argb : 0x12345678u, out.argb) << c.text;
    }
    Rect r;
    // parseRect allows spaces after the commas but needs exactly four numbers.
    EXPECT_TRUE(parseRect("0, 0,0,310", r));
    EXPECT_EQ((Rect{0, 0, 0, 310}), r);
    EXPECT_FALSE(parseRect("1,2,3", r));
    EXPECT_FALSE(parseRect("1,2,3,4,5", r));

    ImageDesc plain;
    // A bare string is taken as the file name. The quoted key='value' form sets each field, and
    // backslashes stay in the file name.
    ASSERT_TRUE(parseImageDesc("skin/logo.png", plain));
    EXPECT_EQ("skin/logo.png", plain.file);
    ImageDesc full;
    ASSERT_TRUE(parseImageDesc(
        "file='skin\\b.png' source='20,0,40,20' corner='2,3,4,5' dest='1,1,9,9' fade='128'", full));
    EXPECT_EQ("skin\\b.png", full.file);
    EXPECT_EQ((Rect{20, 0, 40, 20}), full.source);
    // The corner values run left, top, right, bottom, so the top is the second value, 3.
    EXPECT_EQ(3, full.corner.top);
    EXPECT_EQ((Rect{1, 1, 9, 9}), full.dest);
    EXPECT_EQ(128, full.fade);
}

class MarkupBuilderTest : public KitFixture {};

TEST_F(MarkupBuilderTest, IncludesDefaultsAndFontsBuildOneTree) {
    // The included file adds fonts and per-class defaults but no controls. The Default value is an
    // attribute list written with &quot; entities.
    writeSkinFile("common.xml", R"(<Window>
        <Font id="1" name="DejaVu Sans" size="14" bold="true"/>
        <Default name="Button" value="textcolor=&quot;#FFFF0000&quot; height='30'"/>
      </Window>)");
    writeSkinFile("parts/row.xml",
                  R"(<HorizontalLayout name="row"><Button name="b2"/></HorizontalLayout>)");
    auto w =
        makeWindow(R"(<Window size="650,560" caption="0,0,0,310" roundcorner="2,2" bktrans="true">
        <Include source="common.xml"/>
        <VerticalLayout name="root">
          <Button name="b1" text="One"/>
          <Slider name="unknown_element"/>
          <Button name="b3" height="40" textcolor="#FF00FF00" shininess="9"/>
          <Include source="parts\row.xml"/>
          <Include source="missing.xml"/>
        </VerticalLayout>
      </Window>)");
    // The Window attributes are checked here: size, caption, round corner and transparency, plus
    // font 1 from the include with its size in pixels and bold flag.
    EXPECT_EQ(650, w->clientSize().width);
    EXPECT_EQ(560, w->clientSize().height);
    EXPECT_EQ((Rect{0, 0, 0, 310}), w->caption());
    EXPECT_EQ(2, w->roundCorner().width);
    EXPECT_TRUE(w->transparent());
    EXPECT_TRUE(w->fonts().contains(1));
    EXPECT_TRUE(w->fonts().style(1).bold);
    EXPECT_EQ(14, w->fonts().style(1).sizePx);

    auto* b1 = w->find<Button>("b1");
    auto* b2 = w->find<Button>("b2");
    auto* b3 = w->find<Button>("b3");
    ASSERT_NE(nullptr, b1);
    ASSERT_NE(nullptr, b2);  // from the nested include, "\" separator
    ASSERT_NE(nullptr, b3);  // built although an unknown element precedes it
    // Defaults reach every Button, including one from an included file. An element's own
    // attributes win over them, and the unknown shininess attribute does not stop b3 being built.
    EXPECT_EQ(30, b1->fixedHeight());
    EXPECT_EQ(0xFFFF0000u, b1->textColor().argb);
    EXPECT_EQ(30, b2->fixedHeight());  // defaults reach included markup
    EXPECT_EQ(40, b3->fixedHeight());  // own attributes override defaults
    EXPECT_EQ(0xFF00FF00u, b3->textColor().argb);
    EXPECT_EQ(nullptr, w->findControl("unknown_element"));
    auto* root = w->find<Container>("root");
    ASSERT_NE(nullptr, root);
    // Root holds b1, b3 and the included row. The unknown element and the missing include add
    // nothing, and the include puts its root element in its place.
    EXPECT_EQ(3, root->count());
    EXPECT_EQ(w->findControl("row"), root->childAt(2));
}

TEST_F(MarkupBuilderTest, RefusesEndlessIncludesAndBadMarkup) {
    writeSkinFile("loop.xml",
                  R"(<VerticalLayout name="loop"><Include source="loop.xml"/></VerticalLayout>)");
    // The self-including file ends up built once, and the build finishes instead of recursing
    // forever.
    auto w = makeWindow(R"(<Window size="100,100"><Include source="loop.xml"/></Window>)");
    ASSERT_NE(nullptr, w->findControl("loop"));

    uikit_testing::RecordingWindow bad(host);
    // Each failure returns 0: truncated XML, a file that does not exist, and a file whose root is
    // not Window.
    EXPECT_EQ(0, bad.createFromText(*source, "<Window size='1,1'><Label", "x"));
    EXPECT_EQ(0, bad.create(*source, "nowhere.xml", "x"));
    writeSkinFile("notwindow.xml", "<Label name='x'/>");
    EXPECT_EQ(0, bad.create(*source, "notwindow.xml", "x"));
}

TEST_F(MarkupBuilderTest, DetachedTreeReadsALanguageFile) {
    // A language file as the installer ships them: BOM, nested pages, inline markup kept as is.
    writeSkinFile("language/language_test.xml",
                  "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<VerticalLayout><VerticalLayout name=\"language_english\">"
                  "<VerticalLayout name=\"install_page\">"
                  "<Label name=\"install_btn\" text=\"Installieren\"/>"
                  "<Label name=\"license_link\" text=\"{f 1}{c #30bf78}{a}Lizenz{/a}{/c}{/f}\"/>"
                  "<Label name=\"install_label\" text=\"%0.f%%\"/>"
                  "</VerticalLayout><VerticalLayout name=\"message_page\">"
                  "<Label name=\"YesText\" text=\"はい\"/></VerticalLayout>"
                  "</VerticalLayout></VerticalLayout>");
    // buildDetached builds a tree from a skin file without any window, so the tree's window() is
    // null. A backslash path works here too.
    MarkupBuilder builder(*source);
    std::unique_ptr<Control> tree = builder.buildDetached("language\\language_test.xml");
    ASSERT_NE(nullptr, tree);
    auto* page = dynamic_cast<Container*>(tree->findByName("install_page"));
    ASSERT_NE(nullptr, page);
    // The three labels under the page keep their markup order.
    ASSERT_EQ(3, page->count());
    EXPECT_EQ("license_link", page->childAt(1)->name());
    // Text attributes are kept verbatim: inline markup, percent signs and UTF-8 text are all
    // untouched.
    EXPECT_EQ("{f 1}{c #30bf78}{a}Lizenz{/a}{/c}{/f}", page->childAt(1)->text());
    EXPECT_EQ("%0.f%%", page->findChild("install_label")->text());
    EXPECT_EQ("はい", tree->findByName("YesText")->text());
    EXPECT_EQ(nullptr, tree->window());
    // A file that does not exist gives a null tree.
    EXPECT_EQ(nullptr, builder.buildDetached("language/none.xml"));
}

TEST_F(MarkupBuilderTest, ComboItemsKeepIndexesAndFlags) {
    auto w = makeWindow(R"(<Window size="200,100"><VerticalLayout>
        <Combo name="language_combox" height="28">
          <ListLabelElement text=" English" tooltip="English" height="28" selected="true"/>
          <ListLabelElement text=" العربية" height="28" visible="false"/>
          <ListLabelElement text=" Italiano" height="28"/>
        </Combo></VerticalLayout></Window>)");
    // The hidden item still counts and keeps its index 1. selected="true" makes item 0 current,
    // and its text keeps the leading space.
    auto* combo = w->find<Combo>("language_combox");
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(3, combo->count());
    EXPECT_EQ(0, combo->currentIndex());
    EXPECT_EQ(" English", combo->selectedText());
    EXPECT_EQ("English", combo->itemAt(0)->tooltip());
    EXPECT_FALSE(combo->itemAt(1)->isVisible());
    EXPECT_EQ(28, combo->itemAt(2)->itemHeight());
}

}  // namespace
}  // namespace uikit
