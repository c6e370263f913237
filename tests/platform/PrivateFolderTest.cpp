/*
 * Checks makePrivateFolder, which returns 1 when the folder was made, or already existed and is
 * ours, with mode 0700 in both cases. It returns 0, with a reason in why, when a link, a file or
 * another user's folder is in the way.
 */
#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

// Only permission and special bits are kept, and lstat reports a link's own mode rather than its
// target's.
mode_t modeOf(const std::string& path) {
    struct stat info;
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(PrivateFolderTest, CreatesMissingParentsWithOwnerOnlyMode) {
    testing_support::TempFolder temp;
    const std::string folder = temp / "a/b/Copperleaf Phone Salvage";
    std::string why;
    ASSERT_EQ(platform::makePrivateFolder(folder, why), 1) << why;
    EXPECT_EQ(modeOf(folder), 0700u);
    // Existing and ours: accepted again, and a loose mode is tightened.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(platform::makePrivateFolder(folder, why), 1) << why;
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(PrivateFolderTest, RefusesAPlantedLink) {
    testing_support::TempFolder temp;
    const std::string target = temp / "elsewhere";
    mkdir(target.c_str(), 0700);
    const std::string planted = temp / "product";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    std::string why;
    EXPECT_EQ(platform::makePrivateFolder(planted, why), 0);
    // The reason is matched by phrase, so rewording that message breaks this check.
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
}

TEST(PrivateFolderTest, RefusesAFileInThePlaceOfTheFolder) {
    testing_support::TempFolder temp;
    const std::string path = temp / "product";
    close(creat(path.c_str(), 0600));
    std::string why;
    EXPECT_EQ(platform::makePrivateFolder(path, why), 0);
}

TEST(PrivateFolderTest, RefusesAFolderOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    testing_support::TempFolder temp;
    const std::string foreign = temp / "product";
    mkdir(foreign.c_str(), 0700);
    // A wide-open mode is set before the chown so the last check can show that a refused folder is
    // not tightened.
    chmod(foreign.c_str(), 0777);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    std::string why;
    EXPECT_EQ(platform::makePrivateFolder(foreign, why), 0);
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    EXPECT_EQ(modeOf(foreign), 0777u) << "a refused folder is left alone";
}

}  // namespace
