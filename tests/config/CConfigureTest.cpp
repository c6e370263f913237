/*
 * Tests of CConfigure. Each one builds a configuration with identifiers 57, 1033 and 102 and loads
 * Label elements wrapped in "Product_config" markup through EmbeddedConfigLabels, then checks the
 * fields. Together they fix how numbers are parsed, how downloadUrls follows Download_url and
 * Extra_download_url, which fields reset clears and which it keeps, and how Sha256 is normalised.
 */
#include "src/CConfigure.h"

#include <gtest/gtest.h>

#include "src/EmbeddedConfigLabels.h"

namespace {

// A configuration loaded from markup holding `labels` (Label elements).
CConfigure loadedFrom(const std::string& labels) {
    EmbeddedConfigLabels source;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void; a
    // failed parse is reported and the configuration is still returned.
    EXPECT_EQ(source.loadFromMarkup("<VerticalLayout name=\"Product_config\">" + labels +
                                    "</VerticalLayout>"),
              1);
    CConfigure config(57, 1033, 102);
    config.loadFromFile(source);
    return config;
}

// The constructor sets only the three identifiers; every other field starts at zero or empty, and
// the state is not loaded from anything.
TEST(CConfigureTest, ConstructionKeepsTheIdentifiersOnly) {
    CConfigure config(57, 1033, 102);
    EXPECT_EQ(config.loadState, CConfigure::kNotLoaded);
    EXPECT_EQ(config.loadSource, CConfigure::kFromNothing);
    EXPECT_EQ(config.Downloader_id, 57);
    EXPECT_EQ(config.Language_id, 1033);
    EXPECT_EQ(config.Site_id, 102);
    EXPECT_EQ(config.Software_id, 0);
    EXPECT_EQ(config.Filesize, 0);
    EXPECT_TRUE(config.Software_name.empty());
    EXPECT_TRUE(config.downloadUrls.empty());
}

TEST(CConfigureTest, LoadsEveryKeyOfTheEmbeddedFile) {
    // Each value differs from the constructor's (58 against 57, 101 against 102, 1041 against
    // 1033), so a key that was not read shows as a failure.
    const CConfigure config = loadedFrom(R"(
        <Label name="Downloader_id" text="58" />
        <Label name="Software_id" text="6" />
        <Label name="Site_id" text="101" />
        <Label name="Language_id" text="1041" />
        <Label name="Software_name" text="Copperleaf Phone Salvage" />
        <Label name="Software_version" text="8.3.0.0" />
        <Label name="Process_name" text="Copperleaf Phone Salvage.exe" />
        <Label name="Install_url" text="i" />
        <Label name="Download_url" text="https://a.example/setup.exe" />
        <Label name="Extra_download_url" text="http://b.example/setup.exe" />
        <Label name="Banner_url" text="b" />
        <Label name="Licensefile_url" text="l" />
        <Label name="Md5" text="0123456789abcdef0123456789abcdef" />
        <Label name="Filesize" text="1212565" />
        <Label name="Cnet_download_url" text="https://c.example/page" />
        <Label name="Md5_extra" text="fedcba9876543210fedcba9876543210" />)");
    EXPECT_EQ(config.loadState, CConfigure::kLoaded);
    EXPECT_EQ(config.loadSource, CConfigure::kFromFile);
    EXPECT_EQ(config.Downloader_id, 58);
    EXPECT_EQ(config.Software_id, 6);
    EXPECT_EQ(config.Site_id, 101);
    EXPECT_EQ(config.Language_id, 1041);
    EXPECT_EQ(config.Software_name, "Copperleaf Phone Salvage");
    EXPECT_EQ(config.Software_version, "8.3.0.0");
    EXPECT_EQ(config.Process_name, "Copperleaf Phone Salvage.exe");
    EXPECT_EQ(config.Install_url, "i");
    EXPECT_EQ(config.Banner_url, "b");
    EXPECT_EQ(config.Licensefile_url, "l");
    EXPECT_EQ(config.Md5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(config.Md5_extra, "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(config.Cnet_download_url, "https://c.example/page");
    EXPECT_EQ(config.Filesize, 1212565);
    // Download_url first, then Extra_download_url, in that order.
    EXPECT_EQ(config.downloadUrls, (std::vector<std::string>{"https://a.example/setup.exe",
                                                             "http://b.example/setup.exe"}));
}

// Like atol: leading digits are read and the rest is ignored ("102abc" gives 102); text without
// leading digits gives 0 ("abc102", ""); leading spaces and a sign are accepted ("  -3" gives -3).
TEST(CConfigureTest, NumbersAreReadTheAtolWay) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"57", 57}, {"102abc", 102}, {"abc102", 0}, {"", 0}, {"  -3", -3}};
    for (const auto& c : cases) {
        const CConfigure config =
            loadedFrom(std::string("<Label name=\"Downloader_id\" text=\"") + c.text + "\"/>");
        EXPECT_EQ(config.Downloader_id, c.expected) << '"' << c.text << '"';
    }
    // 5000000000 does not fit 32 bits, so Filesize must keep all 64.
    EXPECT_EQ(loadedFrom(R"(<Label name="Filesize" text="5000000000"/>)").Filesize, 5000000000LL);
}

// An empty address is left out of downloadUrls, and a configuration with only Extra_download_url
// lists just that one.
TEST(CConfigureTest, DownloadAddressesFollowWhatIsConfigured) {
    EXPECT_TRUE(
        loadedFrom(
            R"(<Label name="Download_url" text=""/><Label name="Extra_download_url" text=""/>)")
            .downloadUrls.empty());
    EXPECT_EQ(
        loadedFrom(R"(<Label name="Extra_download_url" text="http://b/x.exe"/>)").downloadUrls,
        std::vector<std::string>{"http://b/x.exe"});
}

// Keys absent from the markup keep the values reset left: the constructor's identifiers survive,
// Software_id is 0 and Download_url is empty, yet the configuration still counts as loaded.
TEST(CConfigureTest, MissingKeysKeepWhatResetLeft) {
    const CConfigure config = loadedFrom(R"(<Label name="Software_name" text="P"/>)");
    EXPECT_EQ(config.loadState, CConfigure::kLoaded);
    EXPECT_EQ(config.Downloader_id, 57) << "identifiers survive reset";
    EXPECT_EQ(config.Site_id, 102);
    EXPECT_EQ(config.Language_id, 1033);
    EXPECT_EQ(config.Software_id, 0);
    EXPECT_TRUE(config.Download_url.empty());
}

// reset returns 1 and clears the state and the product fields, but keeps Extra_download_url,
// Md5_extra and Cnet_download_url. downloadUrls is still emptied even though Extra_download_url
// stays.
TEST(CConfigureTest, ResetKeepsTheSecondAddressFields) {
    CConfigure config =
        loadedFrom(R"(<Label name="Software_id" text="6"/><Label name="Md5" text="m"/>
        <Label name="Extra_download_url" text="e"/><Label name="Md5_extra" text="x"/>
        <Label name="Cnet_download_url" text="c"/><Label name="Filesize" text="9"/>)");
    EXPECT_EQ(config.reset(), 1);
    EXPECT_EQ(config.loadState, CConfigure::kNotLoaded);
    EXPECT_EQ(config.loadSource, CConfigure::kFromNothing);
    EXPECT_EQ(config.Software_id, 0);
    EXPECT_EQ(config.Filesize, 0);
    EXPECT_TRUE(config.Md5.empty());
    EXPECT_TRUE(config.downloadUrls.empty());
    EXPECT_EQ(config.Extra_download_url, "e");
    EXPECT_EQ(config.Md5_extra, "x");
    EXPECT_EQ(config.Cnet_download_url, "c");
}

// The embedded Sha256: 64 hexadecimal digits, kept in lower case; anything
// else is kept as it is (and logged), so that no download can match it and
// the installer refuses to run what it cannot check.
TEST(CConfigureTest, TheEmbeddedSha256IsKeptInLowerCaseOrLeftUnmatchable) {
    // 64 'F' becomes 64 'f'; 63 'a', one digit short, is kept as it is; an empty text stays empty.
    const std::string upper(64, 'F');
    const std::string shortText(63, 'a');
    struct Case {
        std::string label;
        std::string expected;
    };
    const Case cases[] = {
        {upper, std::string(64, 'f')},
        {shortText, shortText},
        {"", ""},
    };
    for (const Case& c : cases) {
        const CConfigure config = loadedFrom("<Label name=\"Sha256\" text=\"" + c.label + "\"/>");
        EXPECT_EQ(config.Sha256, c.expected) << c.label;
    }
    // Loaded with a valid value first, so an empty Sha256 afterwards can only come from reset.
    CConfigure config = loadedFrom("<Label name=\"Sha256\" text=\"" + upper + "\"/>");
    config.reset();
    EXPECT_TRUE(config.Sha256.empty()) << "a product field, emptied by reset";
}

}  // namespace
