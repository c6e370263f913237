// Region detection at set-up: the region named in the "Country" event, the
// language it picks, the language events that follow, and the collapse to 360.
#include "src/Common/RegionTable.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Combo.h"

namespace {

using windows_testing::MainWndFixture;

// The fixture's createWindow takes the interface language id that region detection runs on.
class RegionTest : public MainWndFixture {};

// The window's language index and the language list's selection can differ: Arabic keeps the list
// on entry 0.
TEST_F(RegionTest, TheInterfaceLanguagePicksRegionAndLanguage) {
    const struct {
        uint16_t languageId;
        const char* region;
        int languageIndex;
        int listSelection;
        std::vector<std::string> languageEvents;  // labels of "LanguageSetting", in order
    } cases[] = {
        {1033, "America", 0, 0, {"ChangeLanguageToEnglish"}},
        // A change of list selection applies the language once more.
        {3082, "Spain", 3, 3, {"ChangeLanguageToSpanish", "ChangeLanguageToSpanish"}},
        {2064, "Swiss", 9, 9, {"ChangeLanguageToItaliano", "ChangeLanguageToItaliano"}},
        {2055, "Switzerland", 4, 4, {"ChangeLanguageToGerman", "ChangeLanguageToGerman"}},
        {1028, "Taiwan", 10, 10, {"ChangeLanguageToChineseTrad", "ChangeLanguageToChineseTrad"}},
        {4100, "Unknown--4100", 0, 0, {"ChangeLanguageToEnglish"}},
        // Arabic has neither a visible entry nor texts: the list and the window keep theirs.
        {1025, "Arab", 8, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        // Events are cleared before each window is created so only that creation's events are
        // checked. The window is reset at the end so the next case builds a fresh one.
        clearEvents();
        InstallUIMainWnd& w = createWindow(c.languageId);
        const std::vector<UsageEvent> queued = events();
        ASSERT_FALSE(queued.empty());
        // The Country event comes first. Every event after it must be a LanguageSetting event,
        // whose labels are compared in order.
        EXPECT_EQ("DownloaderInfo00", queued[0].category);
        EXPECT_EQ("Country", queued[0].action);
        EXPECT_EQ(c.region, queued[0].label);
        std::vector<std::string> languageEvents;
        for (size_t i = 1; i < queued.size(); ++i) {
            EXPECT_EQ("LanguageSetting", queued[i].action);
            languageEvents.push_back(queued[i].label);
        }
        EXPECT_EQ(c.languageEvents, languageEvents);
        EXPECT_EQ(c.languageIndex, w.languageIndex());
        EXPECT_EQ(c.listSelection, w.find<uikit::Combo>("language_combox")->currentIndex());
        // After detection the window is at its collapsed height of 360.
        EXPECT_EQ(360, w.bounds().height());
        window.reset();
    }
}

TEST_F(RegionTest, ArabicKeepsTheTextsTheWindowHas) {
    InstallUIMainWnd& w = createWindow(1025);
    EXPECT_EQ(8, w.languageIndex());
    // Arabic applies no language texts, so controls keep the text from the markup.
    EXPECT_EQ("Install Now", textOf("install_btn")) << "the markup's own text";
    EXPECT_EQ("", textOf("license_text")) << "no licence text for Arabic";
}

TEST_F(RegionTest, TheTableHasFiftyOneEntriesAndNamesTheRestUnknown) {
    int known = 0;
    // The counter is 32-bit: a 16-bit counter would wrap after 0xFFFF and the loop would never
    // end.
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        known += isKnownRegion(static_cast<uint16_t>(id)) ? 1 : 0;
    EXPECT_EQ(kRegionCount, known);
    const struct {
        uint16_t id;
        const char* region;
        int index;
    } cases[] = {{0x2409, "Caribbean", 0}, {0x400A, "bolivia", 3}, {0x440A, "Salvatore", 3},
                 {0x0C0C, "Canada", 5},     {0x0816, "Portugal", 7}, {0x0C04, "HongKong", 10},
                 {1043, "Unknown--1043", 0}, {0, "Unknown--0", 0}};
    for (const auto& c : cases) {
        const RegionMatch match = regionOf(c.id);
        EXPECT_EQ(c.region, match.regionName) << c.id;
        EXPECT_EQ(c.index, match.languageIndex) << c.id;
    }
}

}  // namespace
