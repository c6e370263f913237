/*
 * Checks the file helpers: writes must not pass through a planted symbolic link, existence checks
 * tell files from folders, and an atomic replace leaves no temporary file behind.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

// Names starting with a dot are skipped, which leaves out the . and .. entries.
size_t entriesIn(const std::string& folder) {
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// The victim is written with the same atomic replace, and then a link with a log file's name is
// pointed at it; every write mode must refuse to open through the link, and the victim must keep
// its contents.
TEST(FilesTest, OpenForWritingDoesNotFollowAPlantedLink) {
    testing_support::TempFolder temp;
    const std::string victim = temp / "victim";
    ASSERT_TRUE(platform::replaceFileAtomically(victim, "precious"));
    const std::string planted = temp / "run.log";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);

    for (auto mode : {platform::WriteMode::Truncate, platform::WriteMode::Append,
                      platform::WriteMode::KeepContents})
        EXPECT_FALSE(platform::openForWriting(planted, mode).valid());
    std::string contents;
    ASSERT_TRUE(platform::readWholeFile(victim, contents));
    EXPECT_EQ(contents, "precious");
}

TEST(FilesTest, ExistsAndDeleteIfExists) {
    testing_support::TempFolder temp;
    const std::string path = temp / "file";
    EXPECT_FALSE(platform::fileExists(path));
    // Deleting a file that is not there counts as success, so callers need not check first.
    EXPECT_TRUE(platform::deleteFileIfExists(path)) << "nothing to delete is fine";
    auto stream = platform::openStreamForWriting(path, platform::WriteMode::Append);
    ASSERT_TRUE(stream);
    std::fputs("x", stream.get());
    // The stream is released before the file is checked.
    stream.reset();
    EXPECT_TRUE(platform::fileExists(path));
    // fileExists answers only for files, while pathExists accepts the folder as well.
    EXPECT_FALSE(platform::fileExists(temp.path())) << "a folder is not a file";
    EXPECT_TRUE(platform::pathExists(temp.path()));
    EXPECT_TRUE(platform::deleteFileIfExists(path));
    EXPECT_FALSE(platform::pathExists(path));
}

TEST(FilesTest, AtomicReplaceLeavesOnlyTheNewFile) {
    testing_support::TempFolder temp;
    const std::string path = temp / "state.xml";
    ASSERT_TRUE(platform::replaceFileAtomically(path, "old"));
    ASSERT_TRUE(platform::replaceFileAtomically(path, "new contents"));
    std::string contents;
    ASSERT_TRUE(platform::readWholeFile(path, contents));
    EXPECT_EQ(contents, "new contents");
    // After a second replace over an existing file, the folder must hold exactly one entry, the
    // target.
    EXPECT_EQ(entriesIn(temp.path()), 1u) << "no temporary file is left behind";
}

}  // namespace
