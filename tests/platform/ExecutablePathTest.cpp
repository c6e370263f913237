/*
 * Checks the running program's own path and the shortening of a path to a count of characters
 * rather than bytes.
 */
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ExecutablePathTest, TheOwnExecutableIsThisTestBinary) {
    const std::string path = platform::ownExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ('/', path.front());
    EXPECT_EQ(0, ::access(path.c_str(), X_OK));
    EXPECT_NE(std::string::npos, path.find("platform_tests"));
}

// UTF-8 characters count as one each, so a limit of 3 keeps "/ü/" and "/日本" whole and never cuts
// into the bytes of a multibyte character.
TEST(ExecutablePathTest, TruncationCountsCharactersAndNeverSplitsOne) {
    const struct {
        std::string path;
        size_t max;
        std::string expected;
    } cases[] = {
        {"/opt/setup", 255, "/opt/setup"},
        {"/opt/setup", 4, "/opt"},
        {"/opt/setup", 0, ""},
        {"/ü/ä", 3, "/ü/"},
        {"/日本/語", 3, "/日本"},
        {std::string(300, 'a'), 255, std::string(255, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, platform::truncatePath(c.path, c.max)) << c.path << " " << c.max;
}

}  // namespace
