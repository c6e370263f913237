/*
 * Checks path joining, taking the last component, and resolving existing paths to a canonical long
 * form.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

TEST(PathsTest, JoinPutsExactlyOneSeparatorBetween) {
    EXPECT_EQ(platform::joinPath("/tmp", "a"), "/tmp/a");
    EXPECT_EQ(platform::joinPath("/tmp/", "a"), "/tmp/a");
    // Repeated separators on either side collapse to one, and an empty part adds no separator.
    EXPECT_EQ(platform::joinPath("/tmp//", "/a"), "/tmp/a");
    EXPECT_EQ(platform::joinPath("/", "a"), "/a");
    EXPECT_EQ(platform::joinPath("", "a"), "a");
    EXPECT_EQ(platform::joinPath("/tmp", ""), "/tmp");
}

TEST(PathsTest, BaseNameIsTheLastComponent) {
    EXPECT_EQ(platform::baseName("/opt/Copperleaf Salvage/app.exe"), "app.exe");
    EXPECT_EQ(platform::baseName("app.exe"), "app.exe");
    // A trailing slash is ignored, but the root on its own stays "/".
    EXPECT_EQ(platform::baseName("/opt/folder/"), "folder");
    EXPECT_EQ(platform::baseName("/"), "/");
    EXPECT_EQ(platform::baseName(""), "");
}

TEST(PathsTest, LongFormResolvesExistingPathsOnly) {
    testing_support::TempFolder temp;
    EXPECT_EQ(platform::longPathForm(temp.path() + "/./"), platform::longPathForm(temp.path()));
    // A missing path is returned unchanged instead of failing.
    EXPECT_EQ(platform::longPathForm(temp / "missing"), temp / "missing");
}

}  // namespace
