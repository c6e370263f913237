/*
 * Checks how free space is found for a folder that may not exist yet: the path is climbed to its
 * nearest existing ancestor, and that ancestor's file system is measured.
 */
#include "platform/DiskSpace.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "tests/TempFolder.h"

namespace {

// Trailing slashes are dropped, missing components are climbed past, the root is its own ancestor,
// and relative or empty paths give an empty string instead of a guess.
TEST(DiskSpaceTest, NearestExistingAncestor) {
    testing_support::TempFolder temp;
    std::filesystem::create_directories(temp / "a/b");
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {temp / "a/b", temp / "a/b"},
        {temp / "a/b/", temp / "a/b"},
        {temp / "a/b/c", temp / "a/b"},
        {temp / "a/missing/deeper/still", temp / "a"},
        {"/", "/"},
        {"/no-such-top-folder-for-copperleaf/x", "/"},
        {"relative/folder", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::nearestExistingAncestor(c.path), c.expected) << c.path;
}

TEST(DiskSpaceTest, AMissingFolderIsMeasuredOnItsAncestorsFileSystem) {
    testing_support::TempFolder temp;
    struct statvfs fs {};
    ASSERT_EQ(statvfs(temp.path().c_str(), &fs), 0);
    // Capacity in bytes is blocks times fragment size, and free space on the same file system can
    // never exceed it.
    const uint64_t total = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;

    platform::DiskSpaceFacts facts;
    ASSERT_TRUE(platform::diskSpace().query(temp / "not/yet/made", facts));
    // Other programs write meanwhile, so compare with the size, not exact values.
    EXPECT_GT(facts.totalFreeBytes, 0u);
    EXPECT_LE(facts.availableBytes, facts.totalFreeBytes);
    EXPECT_LE(facts.totalFreeBytes, total);
}

// Relative and empty paths fail the query, just as they have no ancestor in the table above.
TEST(DiskSpaceTest, RelativeFoldersCannotBeMeasured) {
    platform::DiskSpaceFacts facts;
    EXPECT_FALSE(platform::diskSpace().query("Copperleaf Salvage", facts));
    EXPECT_FALSE(platform::diskSpace().query("", facts));
}

}  // namespace
