// The window markup of the skin archive: the control names and page structure the installer's
// code relies on, the language list, and every image the markup or the code names.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/skin/SkinMarkup.h"

namespace {

using skin_test::SkinMarkup;
using Element = const tinyxml2::XMLElement*;

// Tolerates a null element as well as a missing attribute, both giving "", so checks on a name the
// markup lacks fail on the value instead of crashing.
std::string attr(Element e, const char* name) {
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "";
}

// Names the main window finds at set-up, handles in its commands, fills from the language files,
// reads as the embedded configuration, or copies the licence from.
const std::vector<std::string> kMainWindowNames = {
    // set-up and commands
    "closebtn", "minbtn", "main_tablayout", "install_file_path_edit", "install_progress",
    "install_label", "space_free", "space_need", "install_setting", "license_link",
    "license_checkbox", "set_layout", "page_layout", "install_btn", "license_text",
    "license_text_layout", "language_combox", "image_play", "backgroudlayout",
    "select_language_text", "install_path_text", "browser_btn", "install_minbtn", "start_app",
    "finish_label", "agree_improvement_checkbox", "agree_improvement", "image_play_option1",
    "image_play_option2", "image_play_option3", "anima_text_1", "anima_text_2", "anima_text_3",
    // licence texts, one per language but Arabic
    "license_english", "license_japanese", "license_chinese", "license_spanish", "license_german",
    "license_french", "license_russian", "license_portuguese", "license_italiano",
    "license_chinesetrad",
    // embedded product configuration
    "Product_config", "Downloader_id", "Software_id", "Site_id", "Language_id", "Software_name",
    "Software_version", "Process_name", "Install_url", "Download_url", "Extra_download_url",
    "Banner_url", "Licensefile_url", "Md5", "Filesize", "ProductSize", "Cnet_download_url",
    "Md5_extra", "product_url_english", "product_url_japanese", "product_url_german",
    "product_url_russian", "product_url_french", "product_url_spanish", "product_url_portuguese",
    "product_url_italiano", "product_url_chinesesimp", "product_url_chinesetrad"};

// Names the code handles only if a skin offers them; this skin does not.
const std::vector<std::string> kAbsentNames = {"install_closebtn", "step_last",
                                               "finish_btn",       "cancel_btn",
                                               "license_arabic",   "image_play_option4"};

// Counts come from named elements across all includes, so a name defined both in the window and in
// an included file counts twice and fails.
TEST(WindowMarkupTest, MainWindowHasEveryNameOnce) {
    SkinMarkup main("InstallMainWnd.xml");
    // The streamed message is evaluated only when the assertion fails, so front() is reached only
    // when the error list is non-empty.
    ASSERT_TRUE(main.errors().empty()) << main.errors().front();
    for (const std::string& name : kMainWindowNames)
        EXPECT_EQ(main.count(name), 1u) << name;
    for (const std::string& name : kAbsentNames)
        EXPECT_EQ(main.count(name), 0u) << name;

    // The root is the main file's own root, not the root of an included file.
    Element window = main.root();
    EXPECT_EQ(std::string(window->Name()), "Window");
    EXPECT_EQ(attr(window, "size"), "650,560");
    EXPECT_EQ(attr(window, "caption"), "0,0,0,310");
    EXPECT_EQ(attr(window, "roundcorner"), "2,2");
}

TEST(WindowMarkupTest, MainWindowPagesHoldTheirControls) {
    SkinMarkup main("InstallMainWnd.xml");
    // Comparing the name first keeps a missing TabLayout from being dereferenced: attr of null
    // gives "", which never equals the requested name; children() of null is then empty.
    auto pagesOf = [&](const char* name) {
        Element tabs = main.find(name);
        EXPECT_EQ(attr(tabs, "name") == name ? std::string(tabs->Name()) : "", "TabLayout") << name;
        return main.children(tabs);
    };
    // contains() with a null inner gives false, because parent(nullptr) finds nothing, so a name
    // missing from the markup fails here too.
    auto expectOn = [&](Element page, std::vector<std::string> names, const char* where) {
        for (const auto& name : names)
            EXPECT_TRUE(main.contains(page, main.find(name))) << name << " on " << where;
    };
    auto mainPages = pagesOf("main_tablayout");
    // Three pages in order: start, progress and the hidden page holding licences and
    // configuration.
    ASSERT_EQ(mainPages.size(), 3u);
    expectOn(mainPages[0], {"backgroudlayout", "page_layout", "set_layout", "closebtn", "minbtn"},
             "start page");
    expectOn(mainPages[1],
             {"image_play", "install_progress", "install_label", "install_minbtn",
              "image_play_option1", "image_play_option3", "anima_text_1"},
             "progress page");
    expectOn(mainPages[2],
             {"license_english", "license_chinesetrad", "Downloader_id", "product_url_english"},
             "hidden page");
    // The button layout sits inside the background layout, not beside it.
    EXPECT_TRUE(main.contains(main.find("backgroudlayout"), main.find("page_layout")));

    // Two button pages: install first, finish second.
    auto buttonPages = pagesOf("page_layout");
    ASSERT_EQ(buttonPages.size(), 2u);
    expectOn(buttonPages[0], {"install_btn", "license_checkbox", "license_link", "install_setting"},
             "install page");
    expectOn(buttonPages[1], {"start_app", "finish_label"}, "finish page");

    // Two panel pages: licence first, settings second.
    auto panelPages = pagesOf("set_layout");
    ASSERT_EQ(panelPages.size(), 2u);
    expectOn(panelPages[0], {"license_text_layout", "license_text"}, "licence page");
    expectOn(
        panelPages[1],
        {"select_language_text", "language_combox", "install_path_text", "install_file_path_edit",
         "browser_btn", "space_need", "space_free", "agree_improvement_checkbox"},
        "settings page");
}

TEST(WindowMarkupTest, MainWindowStartsInItsShippedState) {
    SkinMarkup main("InstallMainWnd.xml");
    EXPECT_EQ(attr(main.find("license_checkbox"), "selected"), "true");
    // An absent enabled attribute reads as ""; the button starts in the control's default state.
    EXPECT_EQ(attr(main.find("install_btn"), "enabled"), "");
    // The licence scroll area keeps its fixed height of 1590.
    EXPECT_EQ(attr(main.find("license_text_layout"), "height"), "1590");
    EXPECT_TRUE(main.contains(main.find("license_text_layout"), main.find("license_text")));
    EXPECT_EQ(attr(main.find("finish_label"), "visible"), "false");
    for (const char* caption : {"anima_text_1", "anima_text_2", "anima_text_3"})
        EXPECT_EQ(attr(main.find(caption), "visible"), "false") << caption;
    // The disk-space labels sit in a hidden row.
    Element row = main.parent(main.find("space_need"));
    // Both labels share one parent, and that parent row carries visible="false".
    EXPECT_EQ(row, main.parent(main.find("space_free")));
    EXPECT_EQ(attr(row, "visible"), "false");
    for (const char* license : {"license_english", "license_german", "license_chinesetrad"})
        EXPECT_EQ(std::string(main.find(license)->Name()), "RichEdit") << license;
    EXPECT_EQ(std::string(main.find("image_play_option1")->Name()), "Option");
    // Both dots share one group, so selecting one deselects the other.
    EXPECT_EQ(attr(main.find("image_play_option1"), "group"),
              attr(main.find("image_play_option3"), "group"));
}

TEST(WindowMarkupTest, LanguageListFollowsTheLanguageTable) {
    // Entries are expected in this exact order, the order of the language table.
    const std::vector<std::string> names = {"English", "日本語",   "简体中文", "Español",
                                            "Deutsch", "Français", "Русский",  "Português",
                                            "العربية", "Italiano", "繁體中文"};
    SkinMarkup main("InstallMainWnd.xml");
    Element combo = main.find("language_combox");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(std::string(combo->Name()), "Combo");
    auto items = main.children(combo);
    // Every child of the combo is expected to be a list item, so any extra child changes the
    // count.
    ASSERT_EQ(items.size(), names.size());
    int selected = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(std::string(items[i]->Name()), "ListLabelElement");
        // The shown text starts with one space; the tooltip is the bare name.
        EXPECT_EQ(attr(items[i], "text"), " " + names[i]) << i;
        EXPECT_EQ(attr(items[i], "tooltip"), names[i]) << i;
        EXPECT_EQ(attr(items[i], "height"), "28") << i;
        // Index 8 is Arabic, the only entry with visible="false"; every other entry has no visible
        // attribute at all.
        EXPECT_EQ(attr(items[i], "visible"), i == 8 ? "false" : "") << "only Arabic is hidden";
        if (attr(items[i], "selected") == "true")
            selected += 1;
    }
    EXPECT_EQ(attr(items[0], "selected"), "true");
    // Exactly one entry is selected, and it is English at index 0.
    EXPECT_EQ(selected, 1);
}

TEST(WindowMarkupTest, MessageBoxLayout) {
    SkinMarkup box("MessageBox.xml");
    ASSERT_TRUE(box.errors().empty());
    EXPECT_EQ(attr(box.root(), "size"), "500,190");
    // The caption band is the top 60 pixels.
    EXPECT_EQ(attr(box.root(), "caption"), "0,0,0,60");
    for (const char* name :
         {"minbtn", "closebtn", "btn_yes", "btn_no", "iconimage", "msg_describe", "msg_question"})
        EXPECT_EQ(box.count(name), 1u) << name;
    EXPECT_EQ(attr(box.find("minbtn"), "visible"), "false");
    EXPECT_EQ(attr(box.find("msg_question"), "visible"), "false");
    // The question line is hidden and also has height 0, so it takes no room.
    EXPECT_EQ(attr(box.find("msg_question"), "height"), "0");
    EXPECT_EQ(attr(box.find("msg_describe"), "width"), "360");
    EXPECT_EQ(attr(box.find("msg_describe"), "height"), "90");
    EXPECT_EQ(attr(box.find("iconimage"), "width"), "40");
    EXPECT_EQ(attr(box.find("iconimage"), "height"), "40");
    for (const char* button : {"btn_yes", "btn_no"}) {
        EXPECT_EQ(attr(box.find(button), "width"), "110") << button;
        EXPECT_EQ(attr(box.find(button), "height"), "28") << button;
    }
    // Colour values are compared as text, so "#ffffffff" would fail.
    EXPECT_EQ(attr(box.find("btn_yes"), "textcolor"), "#FFFFFFFF");
    EXPECT_EQ(attr(box.find("btn_no"), "textcolor"), "#FF000000");
    // Rows from the top: title 30, space 20, message 92, buttons 28.
    auto rows = box.children(box.children(box.root()).back());
    // Rows are the children of the root's last child, in document order; the existing comment
    // lists them top to bottom.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(attr(rows[0], "height"), "30");
    EXPECT_EQ(attr(rows[1], "height"), "20");
    EXPECT_EQ(attr(rows[2], "height"), "92");
    EXPECT_EQ(attr(rows[3], "height"), "28");
    EXPECT_TRUE(box.contains(rows[3], box.find("btn_yes")));
    // The button row is inset 220 px from the left and the message row 40 px.
    EXPECT_EQ(attr(rows[3], "inset"), "220,0,0,0");
    EXPECT_EQ(attr(rows[2], "inset"), "40,0,0,0");
}

TEST(WindowMarkupTest, SplashLayers) {
    SkinMarkup splash("transWnd.xml");
    ASSERT_TRUE(splash.errors().empty());
    EXPECT_EQ(attr(splash.root(), "size"), "320,320");
    EXPECT_EQ(attr(splash.root(), "bktrans"), "true");
    Element outer = splash.find("outImage");
    Element inner = splash.find("foreImage");
    ASSERT_TRUE(outer && inner && splash.find("version"));
    // Three nested layers: outImage holds foreImage, which holds the version label.
    EXPECT_TRUE(splash.contains(outer, inner));
    EXPECT_TRUE(splash.contains(inner, splash.find("version")));
    EXPECT_EQ(attr(inner, "bkimage"), "skin/gif/1.png");
    // archiveEntry gives "" for an entry the archive lacks, so this holds when the outer layer's
    // image file is absent from the archive or is itself empty.
    EXPECT_EQ(skin_test::archiveEntry(attr(outer, "bkimage")), "")
        << "the outer layer starts empty";
    // The version label starts with no text.
    EXPECT_EQ(attr(splash.find("version"), "text"), "");
}

// --- images -------------------------------------------------------------------------------

struct PngSize {
    // Both stay 0 when the entry cannot be read as a PNG.
    uint32_t width = 0, height = 0;
};

// Width and height from the PNG header; 0 x 0 when the entry is missing or not a PNG.
PngSize pngSize(const std::string& path) {
    // In a PNG, bytes 1 to 3 of the signature are "PNG", and the IHDR chunk puts width at offset
    // 16 and height at offset 20, four bytes each, so 24 bytes are the least needed.
    std::string bytes = skin_test::archiveEntry(path);
    PngSize size;
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return size;
    // Big-endian read: bytes 00 00 02 8A give 650.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    size.width = be32(16);
    size.height = be32(20);
    return size;
}

// One image reference: the archive path, the optional source rectangle and a description of where
// it was found.
struct ImageUse {
    std::string file;
    std::string source;  // "l,t,r,b" or empty
    std::string where;
};

// Image attributes: a plain path or key='value' pairs with file= and source=.
void collectImages(const std::string& value, const std::string& where, std::vector<ImageUse>& out) {
    if (value.empty())
        return;
    // Static, so each pattern is compiled once for all calls.
    static const std::regex fileKey(R"(file='([^']*)')"), sourceKey(R"(source='([^']*)')");
    std::smatch m;
    ImageUse use{value, "", where};
    if (std::regex_search(value, m, fileKey)) {
        use.file = m[1];
        if (std::regex_search(value, m, sourceKey))
            use.source = m[1];
    }
    out.push_back(use);
}

std::vector<ImageUse> imagesOf(const SkinMarkup& markup, const std::string& file) {
    // Only these attribute names are read as images; an image under any other name is not checked.
    static const std::set<std::string> kImageAttributes = {"bkimage",
                                                           "normalimage",
                                                           "hotimage",
                                                           "pushedimage",
                                                           "disabledimage",
                                                           "focusedimage",
                                                           "selectedimage",
                                                           "selectedhotimage",
                                                           "foreimage",
                                                           "selectedpushedimage",
                                                           "selecteddisabledimage"};
    std::vector<ImageUse> uses;
    for (Element e : markup.elements()) {
        // Each attribute of each element is visited, so one element can give several uses.
        for (auto* a = e->FirstAttribute(); a; a = a->Next()) {
            if (kImageAttributes.count(a->Name()))
                collectImages(a->Value(), file + " " + attr(e, "name") + " " + a->Name(), uses);
        }
        // Defaults carry image values inside their value attribute.
        if (std::string(e->Name()) == "Default") {
            std::string value = attr(e, "value");
            // The pattern also matches the end of names such as normalimage="...", so every image
            // attribute inside the default's value is collected.
            static const std::regex inner(R"(image="([^"]*)\")");
            for (std::sregex_iterator it(value.begin(), value.end(), inner), end; it != end; ++it)
                collectImages((*it)[1], file + " Default " + attr(e, "name"), uses);
        }
    }
    return uses;
}

TEST(WindowMarkupTest, EveryImageOfTheMarkupExistsAndHoldsItsSourceRectangle) {
    int checked = 0;
    for (const char* file : {"InstallMainWnd.xml", "MessageBox.xml", "transWnd.xml"}) {
        SkinMarkup markup(file);
        for (const ImageUse& use : imagesOf(markup, file)) {
            // Skipped by path wherever it appears, not only on the splash.
            if (use.file == "skin/light_gif/0.png")
                continue;  // the splash's empty outer layer
            PngSize size = pngSize(use.file);
            // A width above 0 proves the entry exists and starts as a PNG.
            EXPECT_GT(size.width, 0u) << use.where << ": " << use.file;
            ++checked;
            if (use.source.empty())
                continue;
            int l, t, r, b;
            // An unreadable rectangle stops the whole test, not just this use.
            ASSERT_EQ(std::sscanf(use.source.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
            // The rectangle must be non-empty and inside the image: source 0,0,20,20 needs an
            // image at least 20 x 20.
            EXPECT_TRUE(0 <= l && l < r && r <= int(size.width) && 0 <= t && t < b &&
                        b <= int(size.height))
                << use.where << ": " << use.source << " outside " << size.width << "x"
                << size.height;
        }
    }
    // Guards against the collection silently finding few or no images.
    EXPECT_GT(checked, 40);
}

TEST(WindowMarkupTest, ImagesTheCodeNamesExistInTheirSizes) {
    struct Expected {
        std::string file;
        uint32_t width, height;
    };
    std::vector<Expected> table = {{"skin/logo.png", 181, 110},
                                   {"skin/waiting.png", 320, 320},
                                   {"skin/backgroud_complete.png", 650, 360},
                                   {"skin/bg_message.png", 500, 190},
                                   {"skin/message_help.png", 40, 40},
                                   {"skin/message_exclamation.png", 40, 40},
                                   {"skin/button_close.png", 80, 20},
                                   {"skin/btn_yes.png", 440, 28},
                                   {"skin/btn_no.png", 440, 28}};
    // Slides 1 to 3, splash frames 1 to 9 and light frames 1 to 12 are added to the table with
    // their sizes.
    for (int i = 1; i <= 3; ++i)
        table.push_back({"skin/anima/" + std::to_string(i) + ".png", 650, 300});
    for (int i = 1; i <= 9; ++i)
        table.push_back({"skin/gif/" + std::to_string(i) + ".png", 320, 320});
    for (int i = 1; i <= 12; ++i)
        table.push_back({"skin/light_gif/" + std::to_string(i) + ".png", 320, 320});
    for (const Expected& e : table) {
        PngSize size = pngSize(e.file);
        EXPECT_EQ(size.width, e.width) << e.file;
        EXPECT_EQ(size.height, e.height) << e.file;
    }
    // A missing entry reads as width 0, so this proves there is no fourth slide.
    EXPECT_EQ(pngSize("skin/anima/4.png").width, 0u) << "three slides, three dots";
    PngSize icon = pngSize("icon.png");
    EXPECT_GE(icon.width, 64u);
    // The icon must be square and at least 64 pixels wide.
    EXPECT_EQ(icon.width, icon.height);
}

}  // namespace
