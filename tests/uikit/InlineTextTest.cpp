// Inline text markup: runs, links, literal braces; a link hit by a click.
#include "uikit/InlineText.h"
#include "uikit/TextLanguage.h"

#include <gtest/gtest.h>

#include "tests/uikit/KitFixture.h"
#include "uikit/Label.h"

namespace uikit {
namespace {

// The inputs show how the parser handles odd markup. An unknown tag like {x} stays as literal
// text. A closing tag with no opener, like the {/b} here, is dropped. A colour tag with bad hex
// stays as text. An unclosed tag still makes a span. Overlapping {b} and {i} split into three
// spans. A lone brace is kept. {n} becomes a newline.
TEST(InlineTextTest, ParsesTagsIntoStyledRuns) {
    struct Case {
        const char* source;
        const char* text;
        size_t spans;
    };
    for (const Case& c :
         {Case{"plain", "plain", 0}, Case{"{b}bold{/b} x", "bold x", 1}, Case{"a{n}b", "a\nb", 0},
          Case{"100%s {x} {/b}end", "100%s {x} end", 0}, Case{"{c #zz}q", "{c #zz}q", 0},
          Case{"{u}open", "open", 1}, Case{"{b}A{i}B{/b}C{/i}", "ABC", 3}, Case{"{", "{", 0}}) {
        InlineText t = parseInlineText(c.source);
        EXPECT_EQ(c.text, t.text) << c.source;
        EXPECT_EQ(c.spans, t.spans.size()) << c.source;
    }

    // Tags that open together share one span. "Hi" gets a single span carrying both the font and
    // the colour, and the b/i/u trio gives one span over "x". Span ends are exclusive, so "Hi"
    // spans 0 to 2. A six-digit colour gets an opaque 0xFF alpha.
    InlineText t = parseInlineText("{f 1}{c #30bf78}Hi{/c}{/f} {b}{i}{u}x{/u}{/i}{/b}");
    ASSERT_EQ(2u, t.spans.size());
    EXPECT_EQ(1, t.spans[0].style.font);
    EXPECT_TRUE(t.spans[0].style.hasColor);
    EXPECT_EQ(0xFF30BF78u, t.spans[0].style.color);
    EXPECT_EQ(0u, t.spans[0].start);
    EXPECT_EQ(2u, t.spans[0].end);
    EXPECT_TRUE(t.spans[1].style.bold && t.spans[1].style.italic && t.spans[1].style.underline);

    // Nested tags of one kind: a closing tag closes the innermost.
    InlineText nested = parseInlineText("{c #FF0000}r{c #00FF00}g{/c}r{/c}");
    // The spans are red "r", green "g", then red "r" again. The middle one takes the inner colour,
    // and the last shows the outer colour restored after {/c}.
    ASSERT_EQ(3u, nested.spans.size());
    EXPECT_EQ(0xFF00FF00u, nested.spans[1].style.color);
    EXPECT_EQ(0xFFFF0000u, nested.spans[2].style.color);
}

// In "Read terms or pagetail", "terms" spans 5 to 10 (end exclusive). Offset 7 is inside it,
// offset 2 is in "Read", and offset 14 is the "p" of "page", so linkAt returns 0, -1 and 1. A bare
// {a} records an empty target.
TEST(InlineTextTest, RecordsLinksWithTargets) {
    InlineText t = parseInlineText("Read {a}terms{/a} or {a http://x.test/p}page{/a}{a}tail");
    ASSERT_EQ(3u, t.links.size());
    EXPECT_EQ("Read terms or pagetail", t.text);
    EXPECT_EQ(5u, t.links[0].start);
    EXPECT_EQ(10u, t.links[0].end);
    EXPECT_EQ("", t.links[0].target);
    EXPECT_EQ("http://x.test/p", t.links[1].target);
    EXPECT_EQ(t.text.size(), t.links[2].end);  // an open link ends with the text
    EXPECT_EQ(0, linkAt(t, 7));
    EXPECT_EQ(-1, linkAt(t, 2));
    EXPECT_EQ(1, linkAt(t, 14));
}

// Text with no CJK script gets an empty language. Kana, with or without kanji, gives "ja", and
// Hangul gives "ko". Han-only text is told apart as "zh-cn" or "zh-tw" by its forms. The raw byte
// case also gets no language.
TEST(TextLanguageTest, GuessesTheLanguageOfCjkTexts) {
    struct Case {
        const char* text;
        const char* language;
    };
    for (const Case& c :
         {Case{"English", ""}, Case{"Русский", ""},
          Case{"日本語", "zh-tw"},  // kanji only: told by its traditional form
          Case{"インストール", "ja"}, Case{"今すぐインストール", "ja"}, Case{"简体中文", "zh-cn"},
          Case{"繁體中文", "zh-tw"}, Case{"한국어", "ko"}, Case{"\xff\xfe", ""}}) {
        EXPECT_EQ(c.language, guessTextLanguage(c.text)) << c.text;
    }
}

class LinkClickTest : public uikit_testing::KitFixture {};

TEST_F(LinkClickTest, AClickOnALinkRaisesLinkAndElsewhereNothing) {
    auto w = makeWindow(R"(<Window size="400,40"><VerticalLayout>
        <Text name="license_link" showhtml="true" text="I accept the {a}licence agreement{/a}"/>
        <Label name="plain" text="{a}not a link{/a}" height="1"/>
        </VerticalLayout></Window>)");
    auto* label = w->find<Label>("license_link");
    const Rect r = label->pos();
    // Probe along the vertical middle of the label so every x hits the line of text.
    const int y = (r.top + r.bottom) / 2;
    int linkX = -1;
    // The scan stops at the first x inside link 0. linkX then moves 5 px further in so the click
    // is not on the link's edge.
    for (int x = r.left; x < r.right && linkX < 0; ++x) {
        if (label->linkAt(Point{x, y}) == 0)
            linkX = x + 5;
    }
    ASSERT_GT(linkX, r.left + 20) << "the link starts after the plain words";
    EXPECT_EQ(-1, label->linkAt(Point{r.left + 2, y}));
    EXPECT_EQ(-1, label->linkAt(Point{r.right - 2, y}));  // beyond the end of the text

    // A click on the plain words must log nothing. A click inside the link must log exactly one
    // "link" notification carrying the control's name and link index 0.
    host.clickAt(*w, Point{r.left + 2, y});
    EXPECT_TRUE(w->log.empty());
    host.clickAt(*w, Point{linkX, y});
    ASSERT_EQ(1u, w->log.size());
    EXPECT_EQ("link", w->log[0].type);
    EXPECT_EQ("license_link", w->log[0].sender);
    EXPECT_EQ(0, w->log[0].linkIndex);
}

}  // namespace
}  // namespace uikit
