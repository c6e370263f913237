// Positioned writes: regions filled out of order and from several threads
// land at their own offsets; a file that refuses the bytes gives a short count.
#include "platform/WriteAt.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "tests/TempFolder.h"

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(WriteAtTest, RegionsFromSeveralThreadsLandAtTheirOffsets) {
    testing_support::TempFolder temp;
    const std::string path = temp / "out.bin";
    platform::UniqueFd file =
        platform::openForWriting(path, platform::WriteMode::KeepContents, 0644);
    ASSERT_TRUE(file);
    static constexpr int kRegions = 8;
    static constexpr int64_t kRegionSize = 300000;  // more than one kernel write may take at once
    std::vector<std::thread> writers;
    for (int r = kRegions - 1; r >= 0; --r) {  // last region first: the file grows with holes
        writers.emplace_back([&file, r] {
            const std::string bytes(kRegionSize, static_cast<char>('a' + r));
            EXPECT_EQ(platform::writeAt(file.get(), bytes.data(), kRegionSize, r * kRegionSize),
                      kRegionSize);
        });
    }
    for (std::thread& w : writers)
        w.join();
    std::string expected;
    for (int r = 0; r < kRegions; ++r)
        expected += std::string(kRegionSize, static_cast<char>('a' + r));
    EXPECT_EQ(contentsOf(path), expected);
}

TEST(WriteAtTest, AFileThatRefusesTheBytesGivesAShortCount) {
    testing_support::TempFolder temp;
    const std::string path = temp / "in.bin";
    std::ofstream(path) << "read only";
    platform::UniqueFd readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly);
    errno = 0;
    EXPECT_EQ(platform::writeAt(readOnly.get(), "xyz", 3, 0), 0);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(platform::writeAt(readOnly.get(), "", 0, 0), 0) << "nothing to write";
    EXPECT_EQ(contentsOf(path), "read only");
}
