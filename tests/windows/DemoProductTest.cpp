// The demo product installer (tools/demo-product), run as the installer runs
// it: the packed file with an argument vector in either command-line form,
// against its own folders. And maker-server serving it: the description with
// the digest the build embedded, whole and ranged downloads.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/TempFolder.h"
#include "tests/TextFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/windows/DemoProductBuild.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readText;
using windows_testing::demoProductFile;

// The uninstall root; each case appends its own key name.
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kProgram[] = "Copperleaf Phone Salvage.exe";

struct SetupRun {
    // -1 stands for a child that never started.
    int status = -1;
    std::string output;
};

// Runs the packed demo installer with `arguments` and the folders of `root`.
SetupRun runSetup(const testing_support::TempFolder& root, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {demoProductFile()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string outputFile = root / "setup-output.txt";
    SetupRun run;
    {
        // The child's state folder and XDG data folder lie inside root, so its registry and its
        // menu entry land in the test's own folder.
        testing_support::ChildProcess setup(
            argv, {"COPPERLEAF_STATE_DIR=" + (root / "state"), "XDG_DATA_HOME=" + (root / "data")},
            outputFile);
        // The inner scope ends the ChildProcess before the output file is read.
        run.status = setup.started() ? setup.wait(std::chrono::seconds(60)) : -1;
    }
    run.output = readText(outputFile);
    return run;
}

TEST(DemoProductTest, InstallsFromEitherCommandLineForm) {
    const struct {
        const char* name;
        // In arguments, "@" stands for the case's install folder and "#" for the root.
        std::vector<std::string> arguments;  // "@": the case's folder, "#": the root
        std::string folderName;
        std::string key;      // under the uninstall root
        bool innoAppPath;     // "Inno Setup: App Path" written
        std::string logName;  // relative to the temporary folder; "" = install.log in the folder
        const char* logMentions;
    } cases[] = {
        {"inno",
         {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=@/", "/LANG=ja", "/LOG=#/setup.log"},
         "Copperleaf Salvage",
         "{Copperleaf Phone Salvage}_is1",
         true,
         "setup.log",
         "language ja"},
        {"nsis, blanks kept",
         {"/S", "/NORESTART", "/D=@/"},
         "My Programs/Copperleaf Salvage",
         "Copperleaf Phone Salvage",
         false,
         "",
         "NSIS command line"},
        {"inno, switches in lower case, no log, odd folder",
         {"/verysilent", "/dir=@", "/lang=de"},
         "a $b \"c\" 100% `d`",
         "{Copperleaf Phone Salvage}_is1",
         true,
         "",
         "language de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder root;
        const std::string folder = root / c.folderName;
        std::vector<std::string> arguments;
        // Each argument is a copy, so it can be edited. Only the first "@" and the first "#" in it
        // are replaced.
        for (std::string argument : c.arguments) {
            if (const size_t at = argument.find('@'); at != std::string::npos)
                argument.replace(at, 1, folder);
            if (const size_t at = argument.find('#'); at != std::string::npos)
                argument.replace(at, 1, root.path());
            arguments.push_back(argument);
        }
        const SetupRun run = runSetup(root, arguments);
        ASSERT_EQ(0, run.status) << run.output;

        const fs::path program = fs::path(folder) / kProgram;
        struct stat info {};
        ASSERT_EQ(0, ::stat(program.c_str(), &info));
        // The program must be executable with exactly the permission bits 0755.
        EXPECT_EQ(0755u, info.st_mode & 0777u);
        EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "copperleaf-phone-salvage.png"));

        // With a log switch the log lies at that path under the root; without one it is
        // install.log in the install folder.
        const std::string log = readText(c.logName.empty() ? fs::path(folder) / "install.log"
                                                            : fs::path(root.path()) / c.logName);
        EXPECT_NE(log.find(c.logMentions), std::string::npos) << log;
        EXPECT_NE(log.find("Installation finished"), std::string::npos) << log;

        auto registry = platform::openFileRegistryStore(root / "state/registry");
        const std::string key = kUninstall + c.key;
        std::string value;
        EXPECT_TRUE(registry->readString(key, "DisplayName", value));
        EXPECT_EQ("Copperleaf Phone Salvage", value);
        EXPECT_TRUE(registry->readString(key, "InstallLocation", value));
        // InstallLocation always ends with "/", even for the third case, whose "/dir=@" has none.
        EXPECT_EQ(folder + "/", value);
        // Only the first form's key has the "Inno Setup: App Path" value.
        EXPECT_EQ(c.innoAppPath, registry->readString(key, "Inno Setup: App Path", value));

        // The menu entry starts exactly this program, whatever its path holds.
        std::string quoted;
        // '"', '`' and '$' each get two backslashes in front, and '%' is doubled, as a quoted Exec
        // value in a desktop entry needs. For example, "$b" becomes \\$b and "100%" becomes 100%%.
        for (const char ch : program.string()) {
            if (ch == '"' || ch == '`' || ch == '$')
                quoted += "\\\\";
            quoted += ch;
            if (ch == '%')
                quoted += '%';
        }
        const std::string entry =
            readText(fs::path(root.path()) / "data/applications/copperleaf-phone-salvage.desktop");
        // The newlines on both sides make the match a whole Exec line.
        EXPECT_NE(entry.find("\nExec=\"" + quoted + "\"\n"), std::string::npos) << entry;
    }
}

TEST(DemoProductTest, RefusesUnusableCommandLinesAndReportsFailedInstalls) {
    testing_support::TempFolder root;
    // plain-file is a regular file, so no folder can be made under it.
    std::ofstream(root / "plain-file") << "x";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {"no folder", {"/VERYSILENT", "/LANG=en"}, 1},
        {"relative folder", {"/VERYSILENT", "/DIR=relative/folder"}, 1},
        {"both forms", {"/DIR=" + (root / "a"), "/D=" + (root / "b")}, 1},
        {"folder under a file", {"/S", "/D=" + (root / "plain-file/sub")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupRun run = runSetup(root, c.arguments);
        EXPECT_EQ(c.status, run.status) << run.output;
        EXPECT_FALSE(run.output.empty()) << "a refusal says why";
    }
    // All cases share one root, so this shows that none of them recorded anything.
    EXPECT_FALSE(fs::exists(root / "state/registry")) << "nothing recorded";
    EXPECT_FALSE(fs::exists(root / "data/applications"));
}

// One GET of `url` with an optional Range header; the status and body.
long fetchRange(const std::string& url, const std::string& range, std::string& body) {
    // The deleter frees the handle on every return, including the early -1.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    body.clear();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    if (!range.empty())
        curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
    // The unary '+' turns the captureless lambda into a plain function pointer, which
    // curl_easy_setopt's variable arguments need. Returning size * count tells curl that every
    // byte was taken.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION,
                     +[](char* data, size_t size, size_t count, void* out) {
                         static_cast<std::string*>(out)->append(data, size * count);
                         return size * count;
                     });
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // -1 marks a transfer failure, which no HTTP status can equal.
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        return -1;
    long status = 0;
    // CURLINFO_RESPONSE_CODE writes a long, so status is declared as one.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

TEST(DemoProductTest, MakerServerServesAndDescribesTheBuiltProduct) {
    const std::string product = demoProductFile();
    const std::string md5 = readText(windows_testing::demoProductDigestFile());
    // The digest file must hold exactly 32 lowercase hex digits, with no trailing newline.
    ASSERT_EQ(32u, md5.size());
    EXPECT_EQ(std::string::npos, md5.find_first_not_of("0123456789abcdef"));
    const std::string bytes = readText(product);
    const std::string name = fs::path(product).filename().string();

    testing_support::TempFolder root;
    testing_support::MakerServerProcess server(
        {root.path(), false, {"--product=" + product, "--mirror-origin=http://mirror.example:81"}});
    ASSERT_TRUE(server.ready());

    std::string body;
    ASSERT_EQ(200, testing_support::fetchUrl(server.httpUrl("/QueryDownloader?SiteID=1"), body));
    // The description must carry the build's digest, the file's size, a download URL on this
    // server, a mirror URL built from the --mirror-origin value, and the version.
    for (const std::string& element :
         {"<Md5>" + md5 + "</Md5>", "<Filesize>" + std::to_string(bytes.size()) + "</Filesize>",
          "<Download_url>" + server.httpUrl("/downloads/" + name) + "</Download_url>",
          "<Extra_download_url>http://mirror.example:81/mirror/downloads/" + name +
              "</Extra_download_url>",
          std::string("<Software_version>8.3.0.0</Software_version>")})
        EXPECT_NE(body.find(element), std::string::npos) << element << "\n" << body;
    EXPECT_NE(body.find("<Sha256>"), std::string::npos);

    // Ranges are inclusive. "100-199" yields 100 bytes with status 206, an open range starting 10
    // bytes before the end yields the last 10 bytes, and a range starting at the file's size
    // yields 416 with no body.
    const struct {
        std::string path;
        std::string range;
        long status;
        std::string body;
    } fetches[] = {
        {"/downloads/" + name, "", 200, bytes},
        {"/mirror/downloads/" + name, "", 200, bytes},
        {"/downloads/" + name, "100-199", 206, bytes.substr(100, 100)},
        {"/mirror/downloads/" + name, std::to_string(bytes.size() - 10) + "-", 206,
         bytes.substr(bytes.size() - 10)},
        {"/downloads/" + name, std::to_string(bytes.size()) + "-", 416, ""},
    };
    for (const auto& f : fetches) {
        SCOPED_TRACE(f.path + " " + f.range);
        EXPECT_EQ(f.status, fetchRange(server.httpUrl(f.path), f.range, body));
        // Comparing with == inside EXPECT_TRUE keeps binary bodies out of the failure message,
        // which reports only the sizes.
        EXPECT_TRUE(body == f.body) << body.size() << " bytes instead of " << f.body.size();
    }
    EXPECT_EQ(200, testing_support::fetchUrl(server.httpUrl("/product/german.html"), body));
    EXPECT_NE(body.find("Copperleaf Phone Salvage"), std::string::npos);
}

}  // namespace
