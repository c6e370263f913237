// Every text of every language fits the control that shows it: laid out by the window kit in the
// real windows built from the packed archive, so a translation that is too long fails here
// instead of being clipped on screen.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/skin/SkinMarkup.h"
#include "uikit/Control.h"
#include "uikit/FontTable.h"
#include "uikit/SkinSource.h"
#include "uikit/TabLayout.h"
#include "uikit/TextBlock.h"
#include "uikit/Values.h"
#include "uikit/Window.h"
#include "uikit/headless/HeadlessHost.h"

// fontconfig keeps its caches for the life of the process behind encoded offsets, which the leak
// checker of sanitizer builds cannot follow. Weak, so a suppression list defined elsewhere wins.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    // Each line of the returned list is one rule; this one ignores every leak reported with
    // libfontconfig on its stack.
    return "leak:libfontconfig\n";
}

namespace {

// Language and its licence layout height, in the language table's order (Arabic has no file).
const std::vector<std::pair<std::string, int>> kLanguages = {
    {"english", 1095},  {"japanese", 1095},  {"chinese", 920},  {"spanish", 1165},
    {"german", 1210},   {"french", 1135},    {"russian", 1150}, {"portuguese", 1070},
    {"italiano", 1070}, {"chinesetrad", 920}};

using Texts = std::map<std::string, std::string>;

// The labels of one page of a language file; the first label of a name wins.
Texts pageTexts(const std::string& language, const std::string& page) {
    // A missing language file gives empty bytes, which tinyxml2 fails to parse, so the caller gets
    // an empty map.
    std::string bytes = skin_test::archiveEntry("language/language_" + language + ".xml");
    tinyxml2::XMLDocument doc;
    Texts texts;
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return texts;
    // Pages are read two levels below the root, as the children of the root's first child element.
    for (auto* p = doc.RootElement()->FirstChildElement()->FirstChildElement(); p;
         p = p->NextSiblingElement()) {
        // The two-argument Attribute gives non-null only when the element's name attribute equals
        // `page`, so pages of other names are skipped and pages sharing the name are merged.
        if (!p->Attribute("name", page.c_str()))
            continue;
        for (auto* label = p->FirstChildElement(); label; label = label->NextSiblingElement())
            texts.emplace(label->Attribute("name"), label->Attribute("text"));
    }
    return texts;
}

// The size the text needs, next to the box it has after the control's text padding.
struct Fit {
    uikit::Size needed;
    uikit::Rect box;
};

// Each instance runs for one language, with that language's licence height from kLanguages as the
// second value.
class TextFitTest : public ::testing::TestWithParam<std::pair<std::string, int>> {
  protected:
    TextFitTest() : source_(uikit::makeArchiveSkinSource(*resources::skinArchive())) {}

    // The markup is reloaded on each call, so measure() later reads attributes from the same file
    // the window was built from; runPending lets the host finish the work that show() queued
    // before anything is measured.
    std::unique_ptr<uikit::Window> open(const std::string& file, int width, int height) {
        markup_ = std::make_unique<skin_test::SkinMarkup>(file);
        auto window = std::make_unique<uikit::Window>(host_);
        EXPECT_EQ(window->create(*source_, file, "fit"), 1) << file;
        window->resize(width, height);
        window->show(false);
        host_.runPending();
        return window;
    }

    // An ASSERT here returns only from this helper; the test body keeps running after a missing
    // layout, with the failure recorded.
    static void selectPage(uikit::Window& window, const char* tabs, int page) {
        auto* layout = window.find<uikit::TabLayout>(tabs);
        ASSERT_NE(layout, nullptr) << tabs;
        layout->selectItem(page);
        window.layoutIfNeeded();
    }

    // `text` laid out as control `name` lays out its own text (font, markup, wrapping, padding).
    Fit measure(uikit::Window& window, const std::string& name, const std::string& text) {
        // Laying out first makes pos() reflect the current page selection, not a stale one.
        window.layoutIfNeeded();
        const uikit::Control* control = window.findControl(name);
        const tinyxml2::XMLElement* element = markup_->find(name);
        EXPECT_TRUE(control && element) << name;
        if (!control || !element)
            return {};
        // Missing attributes read as "", so every test below sees an absent attribute and an empty
        // one alike.
        auto attribute = [&](const char* a) {
            return std::string(element->Attribute(a) ? element->Attribute(a) : "");
        };
        uikit::TextFormat format;
        // -1 when the markup names no font; otherwise atoi of the attribute, so "3" gives font 3.
        format.font = attribute("font").empty() ? -1 : std::atoi(attribute("font").c_str());
        format.html = attribute("showhtml") == "true";
        // A RichEdit counts as multiline unless its markup says "false"; any other element needs
        // an explicit "true".
        format.multiline =
            attribute("multiline") == "true" ||
            (std::string(element->Name()) == "RichEdit" && attribute("multiline") != "false");
        uikit::Edges padding;
        // Without textpadding the padding stays default-constructed.
        if (!attribute("textpadding").empty())
            uikit::parseEdges(attribute("textpadding"), padding);
        uikit::TextBlock block;
        block.setFormat(format);
        block.setText(text);
        Fit fit;
        // The box is the control's laid-out rectangle shrunk by the padding, and its width is the
        // wrap limit for the measurement, so a multiline text grows in height rather than width.
        fit.box = control->pos().deflate(padding);
        fit.needed = block.measure(window.fonts(), fit.box.width());
        return fit;
    }

    void expectFits(uikit::Window& window, const std::string& name, const std::string& text) {
        Fit fit = measure(window, name, text);
        EXPECT_LE(fit.needed.width, fit.box.width())
            << GetParam().first << " " << name << ": " << text;
        EXPECT_LE(fit.needed.height, fit.box.height())
            << GetParam().first << " " << name << ": " << text;
    }

    uikit::HeadlessHost host_;
    std::unique_ptr<uikit::SkinSource> source_;
    std::unique_ptr<skin_test::SkinMarkup> markup_;
};

// texts.at throws for a label the language file lacks, which fails the test with that exception.
TEST_P(TextFitTest, MainWindowTexts) {
    const Texts texts = pageTexts(GetParam().first, "install_page");
    ASSERT_FALSE(texts.empty());
    auto window = open("InstallMainWnd.xml", 650, 560);
    for (const char* name : {"install_btn", "license_link", "install_setting"})
        expectFits(*window, name, texts.at(name));
    // Each page is selected before its controls are measured, because only the shown page's
    // controls have been laid out at their real positions.
    selectPage(*window, "set_layout", 1);
    for (const char* name :
         {"select_language_text", "install_path_text", "browser_btn", "agree_improvement"})
        expectFits(*window, name, texts.at(name));
    selectPage(*window, "page_layout", 1);
    expectFits(*window, "start_app", texts.at("start_app"));
    selectPage(*window, "main_tablayout", 1);
    char percent[32];
    // The label text is a printf format; 100.0 gives the percentage at its widest, and snprintf
    // cuts the result to 31 bytes.
    std::snprintf(percent, sizeof percent, texts.at("install_label").c_str(), 100.0);
    expectFits(*window, "install_label", percent);
}

TEST_P(TextFitTest, LicenceEndsInsideItsLayoutHeight) {
    const auto& [language, height] = GetParam();
    auto window = open("InstallMainWnd.xml", 650, 560);
    const uikit::Control* licence = window->findControl("license_" + language);
    ASSERT_NE(licence, nullptr);
    // The licence control's own text is measured with license_text's attributes and box.
    Fit fit = measure(*window, "license_text", licence->text());
    RecordProperty("needed_height", fit.needed.height);
    // Guards against a collapsed box, which would make the height checks meaningless.
    EXPECT_GT(fit.box.width(), 500);
    EXPECT_LE(fit.needed.height, height) << language;
    // Integer bounds: english at 1095 must need between 821 (1095 * 3 / 4) and 1095 pixels.
    EXPECT_GE(fit.needed.height, height * 3 / 4) << language << ": the page should look filled";
}

TEST_P(TextFitTest, MessageBoxTexts) {
    const Texts texts = pageTexts(GetParam().first, "message_page");
    // The message box keeps its markup size, 500 x 190.
    auto box = open("MessageBox.xml", 500, 190);
    // Every message is shown in the same msg_describe control, so each must fit there.
    for (const char* key :
         {"CancelDesText", "AppExistDesText", "PathErrorDesText", "InstallRunTimeOutDesText",
          "MD5FailDesText", "UrlFailDexText", "InternetFailDesText", "InternetTimeoutDesText",
          "NoEnoughSpaceDesText"})
        expectFits(*box, "msg_describe", texts.at(key));
    for (const char* key : {"YesText", "OkButtonText", "ConfirmText"})
        expectFits(*box, "btn_yes", texts.at(key));
    expectFits(*box, "btn_no", texts.at("NoText"));
}

// The slide show paints each caption in bold 11 pt (about 15 px) into a box 590 x 100, its first
// "{n}" a line break: each of the two lines must stay one line.
TEST_P(TextFitTest, SlideCaptionsKeepTwoLines) {
    const Texts texts = pageTexts(GetParam().first, "install_page");
    uikit::FontSpec spec;
    spec.family = "Tahoma";
    spec.sizePx = 15;
    spec.bold = true;
    uikit::FontDescription font = uikit::makeFontDescription(spec);
    for (const char* key : {"anima_text_1", "anima_text_2", "anima_text_3"}) {
        std::string caption = texts.at(key);
        // A caption without "{n}" makes find return npos, and replace then throws
        // std::out_of_range, failing the test.
        caption.replace(caption.find("{n}"), 3, "\n");
        PangoLayout* layout = pango_layout_new(uikit::sharedPangoContext());
        pango_layout_set_font_description(layout, font.get());
        // Pango widths are in Pango units, PANGO_SCALE per pixel.
        pango_layout_set_width(layout, 590 * PANGO_SCALE);
        // Word-char wrapping breaks even a single long word, so a half wider than 590 px shows up
        // as an extra line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, caption.c_str(), -1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        // Exactly two lines means neither half of the caption wrapped.
        EXPECT_EQ(pango_layout_get_line_count(layout), 2) << GetParam().first << " " << key;
        EXPECT_LE(height, 100) << key;
        // Each layout is released in its own iteration.
        g_object_unref(layout);
    }
}

// The language name becomes the test name suffix, such as MainWindowTexts/german.
INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return info.param.first; });

}  // namespace
