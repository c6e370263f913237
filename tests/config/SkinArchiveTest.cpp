/*
 * Checks the resources built into the test executable. It looks up the skin archive and icon by
 * type and number, and reads the configuration packed in the archive. EmbeddedConfigLabels reads
 * the labels from the archive entry. CConfigure::loadFromFile then copies those labels into its
 * fields, so the values checked come from the packed file alone.
 */
#include "src/resources/SkinArchive.h"

#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "src/CConfigure.h"
#include "src/EmbeddedConfigLabels.h"

namespace {

TEST(SkinArchiveTest, TheExecutableCarriesTheArchiveAndIcon) {
    platform::ResourceBytes bytes;
    EXPECT_TRUE(platform::findResource("ZIPRES", 138, bytes));
    EXPECT_GT(bytes.size, 0u);
    EXPECT_TRUE(platform::findResource("ICON", 143, bytes));
    // A PNG file begins with one non-text byte followed by "PNG", so bytes 1 to 3 are compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data) + 1, 3), "PNG");
    // A different number under the same type is not found, so the lookup matches on number as well
    // as type.
    EXPECT_FALSE(platform::findResource("ZIPRES", 139, bytes));
    platform::FileVersion version;
    EXPECT_TRUE(platform::ownFileVersion(version));
}

TEST(SkinArchiveTest, TheEmbeddedConfigurationHoldsTheShippedValues) {
    const platform::ZipArchive* archive = resources::skinArchive();
    ASSERT_NE(archive, nullptr);
    // The entry name uses a backslash. The ".in" template is not packed.
    EXPECT_TRUE(archive->hasEntry("configure\\configure.xml"));
    EXPECT_FALSE(archive->hasEntry("configure/configure.xml.in"));

    EmbeddedConfigLabels labels;
    ASSERT_EQ(labels.loadFromArchive(*archive), 1);
    // All ids start at zero, so the ids checked below can only come from the archive.
    CConfigure config(0, 0, 0);
    config.loadFromFile(labels);
    EXPECT_EQ(config.Downloader_id, 57);
    EXPECT_EQ(config.Software_id, 6);
    EXPECT_EQ(config.Site_id, 102);
    EXPECT_EQ(config.Language_id, 1033);
    EXPECT_EQ(config.Software_name, "Copperleaf Phone Salvage");
    EXPECT_EQ(config.Software_version, "8.3.0.0");
    EXPECT_EQ(config.Process_name, "Copperleaf Phone Salvage.exe");
    EXPECT_EQ(config.Filesize, 1212565);
    // An rfind at position 0 tests for the prefix only.
    EXPECT_EQ(config.Download_url.rfind("https://", 0), 0u) << config.Download_url;
    EXPECT_EQ(config.Extra_download_url.rfind("http://", 0), 0u) << config.Extra_download_url;
    EXPECT_EQ(config.downloadUrls.size(), 2u);
    // The demo product's digests, written in when the skin was packed.
    EXPECT_EQ(config.Md5.size(), 32u);
    EXPECT_EQ(config.Sha256.size(), 64u);
    // The SHA-256 digest must be lowercase hex only.
    EXPECT_EQ(config.Sha256.find_first_not_of("0123456789abcdef"), std::string::npos)
        << config.Sha256;

    std::string text;
    // Labels that are not configuration fields can still be read by name from the same labels.
    EXPECT_TRUE(labels.labelText("ProductSize", text));
    EXPECT_EQ(text, "20.2M");
    EXPECT_TRUE(labels.labelText("product_url_chinesetrad", text));
    EXPECT_NE(text.find("chinesetrad"), std::string::npos)
        << "settings are written into the archive";
}

}  // namespace
