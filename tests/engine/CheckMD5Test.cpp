// The digest check and its download marker file.
#include <gtest/gtest.h>

#include <filesystem>

#include "src/DownLoadImpl.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"

using engine_test::fileMd5;
using engine_test::LogCapture;
using engine_test::readFile;
using engine_test::writeRandomFile;
using testing_support::TempFolder;

TEST(CheckMD5Test, ComparesWithBothDigestsAndWritesTheMarker) {
    TempFolder work;
    LogCapture log(work / "run.log");
    std::string file = work / "setup.bin";
    writeRandomFile(file, 3 * 1048576 + 77);
    std::string digest = fileMd5(file);
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        std::string md5;
        std::string md5Extra;
        int expected;
    };
    const Case cases[] = {
        {digest, "", 1},       {"", digest, 1},  // Md5_extra alone matches
        {upper, "", 0},                          // compared in lower case only
        {"", "", 0},                             // the shipped empty configuration
        {digest + " ", "", 0},                   // exact comparison
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file + ".db");
        EXPECT_EQ(CDownLoadImpl().checkMD5(file, c.md5, c.md5Extra, "8.3.0.0"), c.expected)
            << c.md5 << "|" << c.md5Extra;
        EXPECT_EQ(readFile(file + ".db"), "8.3.0.0###" + digest);  // 42 bytes
    }
    EXPECT_EQ(readFile(file + ".db").size(), 42u);
    EXPECT_NE(log.text().find(" MD5 hash of file " + file + " is " + digest), std::string::npos);
}

TEST(CheckMD5Test, EmptyAndMissingFiles) {
    TempFolder work;
    LogCapture log(work / "run.log");
    std::string empty = work / "empty.bin";
    writeRandomFile(empty, 0);
    EXPECT_EQ(CDownLoadImpl().checkMD5(empty, "d41d8cd98f00b204e9800998ecf8427e", "", "1.2"), 1);
    EXPECT_EQ(readFile(empty + ".db"), "1.2###d41d8cd98f00b204e9800998ecf8427e");

    std::string missing = work / "missing.bin";
    EXPECT_EQ(CDownLoadImpl().checkMD5(missing, "", "", "1.2"), 2);
    EXPECT_FALSE(std::filesystem::exists(missing + ".db"));
    EXPECT_NE(log.text().find(" [Error] : Error opening file " + missing + " ErrorCode 2"),
              std::string::npos);
}

// A 4 GiB file (sparse: no disk space) is hashed whole, in fixed chunks. Its
// size's low 32 bits are 0: a check that sized its reads by them would hash
// nothing and give the digest of empty input.
TEST(CheckMD5Test, FourGibibyteFileIsHashedWhole) {
    TempFolder work;
    LogCapture log(work / "run.log");
    std::string file = work / "zeros.bin";
    writeRandomFile(file, 0);
    std::filesystem::resize_file(file, 4294967296ull);
    EXPECT_EQ(CDownLoadImpl().checkMD5(file, "c9a5a6878d97b48cc965c1e41859f034", "", "1"), 1);
}

// With a configured SHA-256 the file must match it as well as an MD5; both
// come from one pass and the run log records the SHA-256 check beside the MD5.
TEST(CheckMD5Test, AConfiguredSha256MustMatchAsWell) {
    TempFolder work;
    std::string file = work / "setup.bin";
    writeRandomFile(file, 2 * 1048576 + 5);
    const std::string content = readFile(file);
    const std::string md5 = engine_test::md5Hex(content);
    const std::string sha256 = engine_test::sha256Hex(content);
    std::string upperSha = sha256;
    for (char& c : upperSha)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string otherSha = sha256;
    otherSha[63] = otherSha[63] == '0' ? '1' : '0';

    struct Case {
        std::string md5;
        std::string sha256;
        int expected;
        const char* logLine;
    };
    const Case cases[] = {
        {md5, sha256, 1, " SHA-256 check: matched"},
        {md5, upperSha, 1, " SHA-256 check: matched"},
        {md5, "", 1, " SHA-256 check: none configured"},
        {md5, otherSha, 0, " SHA-256 check: MISMATCH, expected "},     // MD5 right, SHA-256 not
        {std::string(32, '0'), sha256, 0, " SHA-256 check: matched"},  // both are required
    };
    int index = 0;
    for (const Case& c : cases) {
        LogCapture caseLog(work / ("case" + std::to_string(index++) + ".log"));
        EXPECT_EQ(CDownLoadImpl().checkDigests(file, c.md5, "", c.sha256, "8.3.0.0"), c.expected)
            << c.md5 << "|" << c.sha256;
        const std::string text = caseLog.text();
        const size_t md5Line = text.find(" MD5 hash of file " + file + " is " + md5);
        ASSERT_NE(md5Line, std::string::npos);
        EXPECT_NE(text.find(c.logLine, md5Line), std::string::npos) << c.logLine;
        const size_t shaLine = text.find(" SHA-256 hash of file " + file + " is " + sha256);
        EXPECT_EQ(shaLine != std::string::npos, !c.sha256.empty());
        EXPECT_EQ(readFile(file + ".db"), "8.3.0.0###" + md5) << "the marker keeps the MD5";
    }
}
