/*
 * Drives the file-backed registry store through its public calls. A key must be created before
 * values go into it, and key paths and value names match whatever their case. Each value carries a
 * type that a read must match. A store opened later on the same folder reads what an earlier one
 * wrote.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Copperleaf Phone Salvage";

class RegistryTest : public ::testing::Test {
  protected:
    testing_support::TempFolder temp;
    // temp is declared first, so it is built before this initializer uses its path and destroyed
    // after the store; each test gets its own folder and so starts with an empty store.
    std::unique_ptr<platform::RegistryStore> store =
        platform::openFileRegistryStore(temp / "registry");
};

TEST_F(RegistryTest, StringValuesRoundTripWithCaseInsensitiveNames) {
    EXPECT_FALSE(store->keyExists(kUninstallKey));
    EXPECT_FALSE(store->writeString(kUninstallKey, "InstallLanguage", "1033"))
        << "the key must exist first";
    ASSERT_TRUE(store->createKey(kUninstallKey));
    // Key lookup folds case: this spelling differs from kUninstallKey only in case, yet it finds
    // the key just created.
    EXPECT_TRUE(store->keyExists(
        "software\\MICROSOFT\\windows\\CurrentVersion\\Uninstall\\copperleaf phone salvage"));
    ASSERT_TRUE(store->writeString(kUninstallKey, "InstallLanguage", "1033"));

    std::string value;
    ASSERT_TRUE(store->readString(
        "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Copperleaf Phone Salvage",
        "installlanguage", value));
    EXPECT_EQ(value, "1033");

    // A write under another spelling replaces the same value.
    ASSERT_TRUE(store->writeString(kUninstallKey, "INSTALLLANGUAGE", "1041"));
    // Reading under the original spelling returns the new text, so the uppercase write replaced
    // the value rather than adding a second one.
    ASSERT_TRUE(store->readString(kUninstallKey, "InstallLanguage", value));
    EXPECT_EQ(value, "1041");

    EXPECT_FALSE(store->readString(kUninstallKey, "Missing", value));
    // Both misses are reported through the return value: an absent value under a real key, and any
    // value under a key never created.
    EXPECT_FALSE(store->readString("SOFTWARE\\Nowhere", "InstallLanguage", value));
}

TEST_F(RegistryTest, NamesThatAreNotFileNamesStillWork) {
    const char key[] =
        "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
        "StandardProfile\\AuthorizedApplications\\List";
    ASSERT_TRUE(store->createKey(key));
    const std::string program = "/opt/Copperleaf Salvage/copperleaf-setup";
    ASSERT_TRUE(store->writeString(key, program, program + ":*:Enabled:copperleaf-setup"));
    // The empty name and ".." are accepted as value names, and a name full of slashes and spaces
    // round-trips whole.
    ASSERT_TRUE(store->writeString(key, "", "default value"));
    ASSERT_TRUE(store->writeString(key, "..", "dots"));
    std::string value;
    ASSERT_TRUE(store->readString(key, program, value));
    EXPECT_EQ(value, program + ":*:Enabled:copperleaf-setup");
    ASSERT_TRUE(store->readString(key, "", value));
    EXPECT_EQ(value, "default value");
    ASSERT_TRUE(store->readString(key, "..", value));
    EXPECT_EQ(value, "dots");
}

TEST_F(RegistryTest, MultiStringsAndTypes) {
    const char key[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    ASSERT_TRUE(store->createKey(key));
    const std::vector<std::string> renames = {"\\??\\/opt/a/old.dll", "", "\\??\\/opt/a/new.dll"};
    ASSERT_TRUE(store->writeMultiString(key, "PendingFileRenameOperations", renames));
    std::vector<std::string> read;
    ASSERT_TRUE(store->readMultiString(key, "pendingfilerenameoperations", read));
    // The empty middle string is dropped on the round trip: three strings go in, and the two
    // non-empty ones come back in their order.
    EXPECT_EQ(read, (std::vector<std::string>{"\\??\\/opt/a/old.dll", "\\??\\/opt/a/new.dll"}));

    std::string asString;
    EXPECT_FALSE(store->readString(key, "PendingFileRenameOperations", asString))
        << "type mismatch";

    // Rewriting as REG_SZ replaces the value and its type.
    ASSERT_TRUE(store->writeString(key, "PendingFileRenameOperations", "one"));
    EXPECT_FALSE(store->readMultiString(key, "PendingFileRenameOperations", read));
    ASSERT_TRUE(store->deleteValue(key, "PendingFileRenameOperations"));
    EXPECT_FALSE(store->readString(key, "PendingFileRenameOperations", asString));
}

TEST_F(RegistryTest, AStoreReopenedLaterSeesTheValues) {
    ASSERT_TRUE(store->createKey("SOFTWARE\\GuidGuid13"));
    ASSERT_TRUE(store->writeString("SOFTWARE\\GuidGuid13", "guid", "ABCDEF"));
    // The first store is still open when this one is created on the same folder, and this one
    // already sees the value under different casing.
    auto reopened = platform::openFileRegistryStore(temp / "registry");
    std::string value;
    ASSERT_TRUE(reopened->readString("software\\guidguid13", "GUID", value));
    EXPECT_EQ(value, "ABCDEF");
}

}  // namespace
