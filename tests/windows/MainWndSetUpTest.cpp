// The main window's set-up: size and place, the embedded configuration read
// from its own labels, the default folder, the working folder and run log,
// and the path helpers.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"
#include "src/CConfigure.h"
#include "src/support/CUserLog.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Edit.h"

namespace {

using windows_testing::MainWndFixture;

// Adds nothing to the fixture; it only names this group of tests.
class MainWndSetUpTest : public MainWndFixture {};

constexpr const char kProduct[] = "Copperleaf Phone Salvage";

// Expects a 650 × 360 window, shown with the setup title and centred horizontally, so left =
// screen left + (screen width − 650) / 2.
TEST_F(MainWndSetUpTest, OpensCollapsedAndCentredWithItsTitle) {
    InstallUIMainWnd& w = createWindow();
    const uikit::Rect screen = host.screenArea();
    const uikit::Rect b = w.bounds();
    EXPECT_EQ(650, b.width());
    EXPECT_EQ(360, b.height());
    EXPECT_EQ(screen.left + (screen.width() - 650) / 2, b.left);
    EXPECT_EQ("Copperleaf Salvage Setup", w.title());
    EXPECT_TRUE(w.isVisible());
}

// Expects the configuration to be loaded from a file source with fixed ids and product name. The
// window itself serves as that source, answering label lookups.
TEST_F(MainWndSetUpTest, LoadsTheEmbeddedConfigurationFromItsOwnLabels) {
    InstallUIMainWnd& w = createWindow();
    ASSERT_NE(w.configuration(), nullptr);
    const CConfigure& config = *w.configuration();
    EXPECT_EQ(CConfigure::kLoaded, config.loadState);
    EXPECT_EQ(CConfigure::kFromFile, config.loadSource);
    EXPECT_EQ(57, config.Downloader_id);
    EXPECT_EQ(102, config.Site_id);
    EXPECT_EQ(1033, config.Language_id);
    EXPECT_EQ(kProduct, config.Software_name);
    EXPECT_EQ(kProduct, w.productFolderName());
    EXPECT_EQ(6, w.GetSoftwareId());
    // slidePeriod is in milliseconds.
    EXPECT_EQ(7000, w.slidePeriod()) << "Software_id 6 changes slides every 7 seconds";

    // The window is a label source of its own: a second record loads the same.
    CConfigure again(57, 1033, 102);
    again.loadFromFile(w);
    EXPECT_EQ(config.Software_name, again.Software_name);
    EXPECT_EQ(config.Download_url, again.Download_url);
    EXPECT_EQ(config.Process_name, again.Process_name);
    std::string text;
    // A label that does not exist is reported as false.
    EXPECT_FALSE(w.labelText("no_such_label", text));
}

TEST_F(MainWndSetUpTest, TheUsageReporterGetsTheSiteAndProduct) {
    createWindow();
    EXPECT_EQ(102, userLog.SiteId());
    EXPECT_EQ(kProduct, userLog.ProductName());
    EXPECT_TRUE(userLog.Reporting()) << "the improvement box starts ticked";
}

TEST_F(MainWndSetUpTest, TheDefaultFolderIsProgramFilesAndTheInstallerName) {
    InstallUIMainWnd& w = createWindow();
    EXPECT_EQ(programFiles + "/Copperleaf Salvage", textOf("install_file_path_edit"));
    EXPECT_EQ(programFiles + "/Copperleaf Salvage/" + kProduct, w.GetInstallPath());
}

// Expects the working folder at tempFolder/product name, with permissions 0700 so only the owner
// can enter it. The folder must also hold a run log that contains the configuration request line.
TEST_F(MainWndSetUpTest, TheWorkingFolderIsPrivateAndHoldsTheRunLog) {
    InstallUIMainWnd& w = createWindow();
    std::string folder, name, address;
    ASSERT_TRUE(w.GetTempProductDir(folder, name, address));
    EXPECT_EQ(tempFolder + "/" + kProduct, folder);
    EXPECT_EQ(kProduct, name);
    EXPECT_EQ(w.configuration()->Download_url, address);
    struct stat info {};
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    // Masking with 0777 keeps only the permission bits, dropping the file-type bits of st_mode.
    EXPECT_EQ(0700u, info.st_mode & 0777u);

    std::ifstream log(folder + "/CopperleafPhoneSalvage_setup8.3.0.0.exe.log");
    std::stringstream contents;
    contents << log.rdbuf();
    EXPECT_NE(contents.str().find(
                  " Request For Product Config -- [Downloader Id]: 57 [Site Id]: 102 [Language Id]: 1033"),
              std::string::npos);
}

// When the product's working folder is a symbolic link to a directory, GetTempProductDir is
// expected to fail and leave its output untouched.
TEST_F(MainWndSetUpTest, AWorkingFolderThatIsALinkIsRefused) {
    std::filesystem::create_directories(temp / "elsewhere");
    std::filesystem::create_directory_symlink(temp / "elsewhere",
                                              tempFolder + "/" + kProduct);
    InstallUIMainWnd& w = createWindow();
    std::string folder = "unchanged", name, address;
    EXPECT_FALSE(w.GetTempProductDir(folder, name, address));
    EXPECT_EQ("unchanged", folder);
    EXPECT_EQ(kProduct, w.productFolderName()) << "the product's folder name still applies";
}

// Trailing and doubled slashes are normalised. The product folder is appended unless the last
// component equals it exactly, so a longer name or the installer's own folder still gets it.
TEST_F(MainWndSetUpTest, GetInstallPathAppendsTheProductFolderUnlessItIsThere) {
    InstallUIMainWnd& w = createWindow();
    const struct {
        std::string box;
        std::string expected;
    } cases[] = {
        {"/srv/Tools", "/srv/Tools/Copperleaf Phone Salvage"},
        {"/srv/Tools/", "/srv/Tools/Copperleaf Phone Salvage"},
        {"/srv//Tools", "/srv/Tools/Copperleaf Phone Salvage"},
        {"/srv/Copperleaf Phone Salvage", "/srv/Copperleaf Phone Salvage"},
        {"/srv/Copperleaf Phone Salvage Old", "/srv/Copperleaf Phone Salvage Old"},
        {"/srv/Copperleaf Salvage", "/srv/Copperleaf Salvage/Copperleaf Phone Salvage"},
    };
    auto* box = w.find<uikit::Edit>("install_file_path_edit");
    ASSERT_NE(box, nullptr);
    for (const auto& c : cases) {
        box->setText(c.box);
        EXPECT_EQ(c.expected, w.GetInstallPath()) << c.box;
    }
}

// Kind 0 is expected to match the three dots. An unknown kind such as −1 yields 0, like kind 3.
TEST_F(MainWndSetUpTest, SlideMetricsAndDots) {
    InstallUIMainWnd& w = createWindow();
    EXPECT_EQ(3u, w.slideDots().size());
    const struct {
        int kind;
        int value;
    } cases[] = {{0, 3}, {1, 650}, {2, 300}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, w.GetSlideMetric(c.kind)) << c.kind;
}

}  // namespace
