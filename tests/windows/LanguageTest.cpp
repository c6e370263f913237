// Languages: the table, applying a language to the real window from the
// archive's language files, the language list, the formats and the language
// recorded for the installed product.
#include <map>
#include <memory>

#include "src/CConfigure.h"
#include "src/Common/LanguageTable.h"
#include "tests/windows/MainWndFixture.h"
#include "platform/DiskSpace.h"
#include "src/Common/LanguageFormat.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/Progress.h"
#include "uikit/MarkupBuilder.h"

namespace {

using windows_testing::MainWndFixture;

// Adds two readers to the fixture. One parses a language file of the skin archive without
// attaching it to the window. The other reads the licence area's fixed height, which the tests
// expect to change with the language.
class LanguageTest : public MainWndFixture {
  protected:
    // The "install_page" texts of a language file, by key (the first of equal keys).
    std::map<std::string, std::string> pageTexts(const std::string& file) {
        // Because emplace is used, when a file repeats a key the first text is kept and later ones
        // are ignored.
        std::map<std::string, std::string> texts;
        uikit::MarkupBuilder builder(*skin);
        std::unique_ptr<uikit::Control> tree = builder.buildDetached("language/" + file);
        // A tree that failed to build, a missing page, or a page that is not a container all give
        // an empty map, so a later at() throws on the missing key.
        auto* page = tree ? dynamic_cast<uikit::Container*>(tree->findByName("install_page")) : nullptr;
        for (int i = 0; page != nullptr && i < page->count(); ++i)
            texts.emplace(page->childAt(i)->name(), page->childAt(i)->text());
        return texts;
    }

    // The found control is dereferenced directly, so the licence layout must exist in the loaded
    // markup.
    int licenceHeight() { return window->findControl("license_text_layout")->fixedHeight(); }
};

// Checks the table row by row: file name, installer code, numeric code and product page label. It
// then checks that the combo's items follow the table's list entries in order.
TEST_F(LanguageTest, TheTableInListOrder) {
    const struct {
        int index;
        const char* file;
        const char* code;
        const char* nsis;
        const char* page;
    } cases[] = {
        {0, "language_english.xml", "en", "1033", "product_url_english"},
        {2, "language_chinese.xml", "zhcn", "1028", "product_url_chinesesimp"},
        {8, "language_arabic.xml", "ar", "1025", "product_url_arabic"},
        {9, "language_italiano.xml", "it", "1040", "product_url_italiano"},
        {10, "language_chinesetrad.xml", "zhtw", "32772", "product_url_chinesetrad"},
        {11, "language_english.xml", "en", "1033", "product_url_english"},  // outside: English
    };
    // Index 11 lies past the last row and is expected to fall back to the English row for all four
    // lookups.
    for (const auto& c : cases) {
        EXPECT_EQ(c.file, languageFileName(c.index)) << c.index;
        EXPECT_EQ(c.code, installerLanguageCode(c.index)) << c.index;
        EXPECT_EQ(c.nsis, std::string(languageRow(c.index).nsisLanguage)) << c.index;
        EXPECT_EQ(c.page, productPageLabel(c.index)) << c.index;
    }
    // Every list entry of the markup names its row.
    InstallUIMainWnd& w = createWindow();
    auto* list = w.find<uikit::Combo>("language_combox");
    ASSERT_EQ(kLanguageCount, list->count());
    for (int i = 0; i < kLanguageCount; ++i)
        EXPECT_EQ(std::string(" ") + languageRow(i).listEntry, list->itemAt(i)->text()) << i;
}

// Starts in German, then switches to English through the list. Expects every English page text
// that has a control, the licence height and text, exactly one usage event and the progress format
// to follow.
TEST_F(LanguageTest, EnglishAfterGermanRestoresEveryTextHeightAndEvent) {
    createWindow(1031);
    const auto german = pageTexts("language_german.xml");
    EXPECT_EQ(german.at("install_btn"), textOf("install_btn"));
    EXPECT_EQ(1210, licenceHeight());
    EXPECT_EQ(textOf("license_german"), textOf("license_text"));
    ASSERT_TRUE(host.click(*window, "install_setting"));  // the list is on the settings panel
    // The settings click queues its own event, so the queue is emptied here and only the language
    // change gets counted.
    clearEvents();

    ASSERT_TRUE(host.selectItem(*window, "language_combox", 0));
    // The switch arrives as a posted message; without running it, the index and texts would still
    // be German.
    runPosted();
    EXPECT_EQ(0, window->languageIndex());
    const auto english = pageTexts("language_english.xml");
    int checked = 0;
    for (const auto& [key, text] : english) {
        // The formatters fill space_free and space_need, so their shown text differs from the
        // file. Keys with no control in the window are skipped.
        if (key == "space_free" || key == "space_need" || window->findControl(key) == nullptr)
            continue;  // formatted, or no such control
        EXPECT_EQ(text, textOf(key)) << key;
        ++checked;
    }
    // Guards against passing with nothing checked, which would happen if the file or page failed
    // to load.
    EXPECT_GE(checked, 10);
    EXPECT_EQ(1095, licenceHeight());
    EXPECT_EQ(textOf("license_english"), textOf("license_text"));
    ASSERT_EQ(1u, events().size());
    EXPECT_EQ("LanguageSetting", events()[0].action);
    EXPECT_EQ("ChangeLanguageToEnglish", events()[0].label);
    // The English pattern turns 42.6 into "43%".
    EXPECT_EQ("%0.f%%", window->progressFormat());
}

// ApplyLanguage hides the settings button and the licence line. They are expected to reappear only
// after the posted messages run.
TEST_F(LanguageTest, TheSettingsButtonAndLicenceLineReturnAfterThePostedMessage) {
    InstallUIMainWnd& w = createWindow();
    w.ApplyLanguage();
    EXPECT_FALSE(w.findControl("install_setting")->isVisible());
    EXPECT_FALSE(w.findControl("license_link")->isVisible());
    runPosted();
    EXPECT_TRUE(w.findControl("install_setting")->isVisible());
    EXPECT_TRUE(w.findControl("license_link")->isVisible());
}

// A file system with 2.5 GiB free.
class FixedDiskSpace : public platform::DiskSpace {
  public:
    // Fills both fields with 5 << 29 = 2,684,354,560 bytes, which is 2.5 × 2^30, and reports
    // success for any path.
    bool query(const std::string&, platform::DiskSpaceFacts& facts) override {
        facts.availableBytes = facts.totalFreeBytes = 5ull << 29;
        return true;
    }
};

// For each list index, expects the free-space label to show 2.5 with that language's separator and
// no leftover placeholder. It also expects 42.6 to show as "43%" while the bar holds 42.
TEST_F(LanguageTest, SizesUseTheLanguagesDecimalSeparator) {
    FixedDiskSpace disk;
    services.diskSpace = &disk;
    const struct {
        int listIndex;
        const char* number;
    } cases[] = {{0, "2.5"}, {1, "2.5"}, {2, "2.5"}, {3, "2,5"}, {4, "2,5"}, {5, "2,5"},
                 {6, "2,5"}, {7, "2,5"}, {9, "2,5"}, {10, "2.5"}};
    InstallUIMainWnd& w = createWindow();
    // The labels are filled once before any switch, so each later language change is expected to
    // refill them.
    ASSERT_TRUE(w.UpdateDiskSpaceLabels(tempFolder));
    ASSERT_TRUE(host.click(w, "install_setting"));  // the list is on the settings panel
    for (const auto& c : cases) {
        ASSERT_TRUE(host.selectItem(w, "language_combox", c.listIndex));
        runPosted();
        const std::string shown = textOf("space_free");
        // An empty label cannot carry the number, so only non-empty ones are searched.
        if (!shown.empty()) {  // some languages leave the hidden row empty
            EXPECT_NE(std::string::npos, shown.find(c.number)) << c.listIndex << ": " << shown;
        }
        EXPECT_EQ(std::string::npos, shown.find('%')) << shown;
        w.ShowProgress(42.6);
        runPosted();
        // The label rounds 42.6 up to 43 through "%0.f%%", while the progress control is expected
        // to hold the truncated 42.
        EXPECT_EQ("43%", textOf("install_label")) << c.listIndex;
        EXPECT_EQ(42, w.find<uikit::Progress>("install_progress")->value());
    }
    ASSERT_TRUE(host.selectItem(w, "language_combox", 0));
    runPosted();
    // The English space_need text has no placeholder, so the label is expected to equal the file
    // text exactly.
    EXPECT_EQ(pageTexts("language_english.xml").at("space_need"), textOf("space_need"))
        << "no placeholder: the text itself";
}

// For each product and site pair, expects the installed language to be written under the matching
// uninstall key. One value name is expected to take the short language code; the other takes the
// numeric code from the table's nsisLanguage column.
TEST_F(LanguageTest, TheInstalledLanguageIsRecordedUnderTheProductsUninstallKey) {
    const struct {
        int softwareId;
        int siteId;
        bool wow64;
        int languageIndex;
        std::string key;
        std::string value;
        std::string text;
    } cases[] = {
        {6, 102, false, 4, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Copperleaf Phone Salvage}_is1",
         "Inno Setup: Language", "de"},
        {109, 114, true, 2, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Copperleaf Phone Salvage}_is1",
         "Inno Setup: Language", "zhcn"},
        {109, 102, false, 10, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Copperleaf Phone Salvage",
         "NSIS:Language", "32772"},
        {248, 102, true, 8, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Copperleaf Phone Salvage",
         "NSIS:Language", "1025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case gets its own store file, named by the case's index in the array (a pointer
        // difference), so keys from earlier cases never carry over.
        auto store = platform::openFileRegistryStore(temp / ("registry" + std::to_string(&c - cases)));
        services.registry = store.get();
        InstallUIMainWnd& w = createWindow();
        // Before the parent Uninstall key exists, writing is expected to fail.
        EXPECT_FALSE(w.WriteInstalledLanguage()) << "neither uninstall key exists";
        store->createKey(c.wow64 ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
                                 : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        w.configuration()->Software_id = c.softwareId;
        w.configuration()->Site_id = c.siteId;
        w.setLanguageIndex(c.languageIndex);
        // The Inno value name is expected exactly when IsInnoInstaller holds for the chosen
        // product and site.
        EXPECT_EQ(c.value == "Inno Setup: Language", w.IsInnoInstaller());
        EXPECT_TRUE(w.WriteInstalledLanguage());
        std::string text;
        EXPECT_TRUE(store->readString(c.key, c.value, text));
        EXPECT_EQ(c.text, text);
        // The window goes before the registry seam is pointed back at the fixture's store, because
        // the window uses the services while it lives.
        window.reset();
        services.registry = registry.get();
    }
}

}  // namespace
