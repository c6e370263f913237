/*
 * Checks AddFirewallException against a file-backed registry store. Each test prepares the
 * authorized-applications entry for one image path, runs the call through addException, then
 * compares the return code, the printed lines and the entry left behind. The fixture opens a fresh
 * store in its own temporary folder, so one test's entries never reach another. Store failures are
 * provoked through the file system, by putting a plain file or a folder where the store expects
 * the other.
 */
#include "src/support/FirewallException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Registry.h"
#include "tests/TempFolder.h"

namespace {

// Key of the list that holds the entries; entry() and every case use the image path as the value
// name under it.
const char kListKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
    "StandardProfile\\AuthorizedApplications\\List";
const char kImage[] = "/home/ann/Downloads/Copperleaf Salvage Setup";
// Every case that starts from no entry, a disabled entry or an unreadable one must end with
// exactly this text.
const char kEnabledEntry[] = "*:any:Enabled:Brackwell_steup1.0.0.1";

struct Outcome {
    int result = 0;
    std::string printed;
};

// Stdout capture has to start before the call and be collected right after it, so that the whole
// report from this one call is compared as a unit.
Outcome addException(platform::RegistryStore& store) {
    testing::internal::CaptureStdout();
    Outcome run;
    run.result = AddFirewallException(kImage, store);
    run.printed = testing::internal::GetCapturedStdout();
    return run;
}

class FirewallExceptionTest : public ::testing::Test {
  protected:
    testing_support::TempFolder temp;
    std::unique_ptr<platform::RegistryStore> store =
        platform::openFileRegistryStore(temp / "registry");

    std::string entry() {
        std::string text;
        return store->readString(kListKey, kImage, text) ? text : "<none>";
    }
};

TEST_F(FirewallExceptionTest, EntryStatesBeforeAndAfter) {
    const struct {
        const char* name;
        const char* stored;  // null: no entry
        const char* printed;
        const char* after;
    } cases[] = {
        {"not authorised: added", nullptr,
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is disabled in the "
         "firewall.\n"
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is now enabled in "
         "the firewall.\n",
         kEnabledEntry},
        {"disabled entry: enabled again", "*:any:Disabled:Brackwell_steup1.0.0.1",
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is disabled in the "
         "firewall.\n"
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is now enabled in "
         "the firewall.\n",
         kEnabledEntry},
        {"unreadable entry: replaced", "garbage",
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is disabled in the "
         "firewall.\n"
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is now enabled in "
         "the firewall.\n",
         kEnabledEntry},
        // Another name and a narrower scope stay as they are: enabled is enough.
        {"already enabled: unchanged", "LocalSubNet:v4:enabled:Someone else's name",
         "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is enabled in the "
         "firewall.\n",
         "LocalSubNet:v4:enabled:Someone else's name"},
    };
    // All cases share one store, so each case first recreates the key and deletes the value. The
    // deletion is expected to succeed even when nothing is stored, as in the first case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->createKey(kListKey));
        ASSERT_TRUE(store->deleteValue(kListKey, kImage));
        if (c.stored != nullptr) {
            ASSERT_TRUE(store->writeString(kListKey, kImage, c.stored));
        }

        const Outcome run = addException(*store);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.printed, c.printed);
        EXPECT_EQ(entry(), c.after);
    }
}

// The first call writes the enabled entry. The second call reads that entry back, prints only the
// single "is enabled" line and leaves the entry unchanged.
TEST_F(FirewallExceptionTest, ASecondStartFindsTheEntryAndChangesNothing) {
    EXPECT_EQ(addException(*store).result, 0);
    const Outcome second = addException(*store);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.printed,
              "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is enabled in "
              "the firewall.\n");
    EXPECT_EQ(entry(), kEnabledEntry);
}

TEST_F(FirewallExceptionTest, AnUnreachableStoreIsReportedAndStartUpGoesOn) {
    // The store's root lies under a plain file, so no key can be opened.
    std::ofstream(temp / "file") << "not a folder";
    // Opening the store still yields an object here. The failure only shows when
    // AddFirewallException tries to open keys, which gives -1 and two error lines.
    auto unreachable = platform::openFileRegistryStore(temp / "file/registry");

    const Outcome run = addException(*unreachable);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.printed,
              "get_CurrentProfile failed: 0x80004005\n"
              "WindowsFirewallInitialize failed: 0x80004005\n");
}

// Only the write breaks. The read finds no entry and reports the image as disabled, and the failed
// add is printed, yet the result stays 0.
TEST_F(FirewallExceptionTest, AnEntryThatCannotBeWrittenFailsTheAddStepOnly) {
    ASSERT_TRUE(store->createKey(kListKey));
    // A folder where the entry's file goes makes its replacement fail.
    std::string listFolder = temp / "registry";
    // Rebuilds the list key's folder on disk, with one folder per key part under the store root.
    for (const char* part :
         {"SYSTEM", "CurrentControlSet", "Services", "SharedAccess", "Parameters", "FirewallPolicy",
          "StandardProfile", "AuthorizedApplications", "List"})
        listFolder += std::string("/") + part;
    // The value's file is named after the image path with each slash written as %2F, plus ".sz". A
    // folder under that name blocks the file from being replaced.
    ASSERT_TRUE(std::filesystem::create_directory(
        listFolder + "/%2Fhome%2Fann%2FDownloads%2FCopperleaf Salvage Setup.sz"));

    const Outcome run = addException(*store);
    EXPECT_EQ(run.result, 0) << "start-up goes on";
    EXPECT_EQ(run.printed,
              "Authorized application /home/ann/Downloads/Copperleaf Salvage Setup is disabled in "
              "the firewall.\n"
              "Add failed: 0x80004005\n");
}

}  // namespace
