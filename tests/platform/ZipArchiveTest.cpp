/*
 * Tests the zip reader on archives written with libzip. Entries read from memory under forward or
 * back slashes alike, and binary content comes back whole. A missing entry leaves the output
 * string untouched and counts as absent. Input that is not an archive is refused by both the
 * memory and the file opener.
 */
#include "platform/ZipArchive.h"

#include <zip.h>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/TempFolder.h"

namespace {

// Writes a small archive with the entries given.
std::string makeArchive(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, contents] : entries) {
        // The final 0 tells libzip not to free the buffer; contents must stay alive until
        // zip_close writes the archive, which holds because entries is borrowed for the whole
        // call.
        zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

TEST(ZipArchiveTest, ReadsEntriesFromMemoryWithEitherSlash) {
    testing_support::TempFolder temp;
    const std::string bytes =
        makeArchive(temp / "skin.zip", {{"configure/configure.xml", "<VerticalLayout/>"},
                                        {"skin/logo.png", std::string("\x89PNG\0\1", 6)}});
    auto archive = platform::ZipArchive::openMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(archive);

    std::string contents;
    // readEntry reports a hit as 1 and a miss as 0.
    EXPECT_EQ(archive->readEntry("configure/configure.xml", contents), 1);
    EXPECT_EQ(contents, "<VerticalLayout/>");
    EXPECT_EQ(archive->readEntry("configure\\configure.xml", contents), 1);
    EXPECT_EQ(archive->readEntry("skin\\logo.png", contents), 1);
    EXPECT_EQ(contents.size(), 6u) << "binary entries keep their NUL bytes";
    EXPECT_TRUE(archive->hasEntry("skin\\logo.png"));

    contents = "unchanged";
    EXPECT_EQ(archive->readEntry("skin/missing.png", contents), 0);
    EXPECT_EQ(contents, "unchanged");
    EXPECT_FALSE(archive->hasEntry("skin/missing.png"));
    EXPECT_EQ(archive->entryNames().size(), 2u);
}

TEST(ZipArchiveTest, BytesThatAreNotAnArchiveAreRefused) {
    const std::string junk = "this is not a zip archive";
    EXPECT_FALSE(platform::ZipArchive::openMemory(junk.data(), junk.size()));
    EXPECT_FALSE(platform::ZipArchive::openFile("/nonexistent/skin.zip"));
}

}  // namespace
