/*
 * Checks how installer arguments are split from a command line, and how processes are started with
 * an argument vector, a working folder and a PATH lookup. It also covers the errno values reported
 * when a start fails, a bounded wait, making a downloaded file executable only when it is a
 * regular file, and which URLs the opener hands to a helper program. Scripts written on the fly
 * record their arguments or working folder in files that the tests read back.
 */
#include "platform/ProcessLauncher.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/UrlOpener.h"
#include "tests/TempFolder.h"
#include "tests/TextFile.h"

namespace {

using testing_support::readLines;
using testing_support::TempFolder;

// The temporary ofstream is flushed and closed at the end of the full expression, so the script is
// complete before chmod runs.
void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

// Waits (bounded) until `path` has at least `lines` lines.
std::vector<std::string> awaitLines(const std::string& path, size_t lines) {
    // Polls for up to about five seconds (500 rounds of 10 ms), then returns whatever is there so
    // the caller's comparison shows any shortfall.
    for (int i = 0; i < 500; ++i) {
        std::vector<std::string> read = readLines(path);
        if (read.size() >= lines)
            return read;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readLines(path);
}

// The table fixes these rules: blanks and tabs separate arguments, and quotes group text without
// being kept, even in mid-argument. Backslashes are never escapes, and an unclosed quote runs to
// the end. /D= at the start of an argument takes the rest of the line verbatim.
TEST(SplitInstallerCommandLineTest, SplitsAsTheProductInstallersRead) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {" /VERYSILENT /SP- /NORESTART", {"/VERYSILENT", "/SP-", "/NORESTART"}},
        // Quoted folder with blanks: one argument, quotes removed.
        {" /DIR=\"/opt/Copperleaf Salvage/\" /LANG=de",
         {"/DIR=/opt/Copperleaf Salvage/", "/LANG=de"}},
        // Unquoted folder: blanks split it.
        {" /DIR=/opt/Copperleaf Salvage/", {"/DIR=/opt/Copperleaf", "Salvage/"}},
        // Backslashes are literal, also before a closing quote.
        {" /DIR=\"C:\\Program Files\\X\\\" /LANG=en", {"/DIR=C:\\Program Files\\X\\", "/LANG=en"}},
        {"a\\\\b \\\"", {"a\\\\b", "\\"}},
        // /D= takes the rest of the line, blanks and quotes included.
        {" /S /NORESTART /D=/opt/Copperleaf Salvage/",
         {"/S", "/NORESTART", "/D=/opt/Copperleaf Salvage/"}},
        {"/S /D=\"x y\" /LANG=en", {"/S", "/D=\"x y\" /LANG=en"}},
        // Only at the start of an argument.
        {"/X/D=a b", {"/X/D=a", "b"}},
        // Quotes group within an argument; an empty quoted text is an argument.
        {"a\"b c\"d \"\" e", {"ab cd", "", "e"}},
        {"\ttab\tseparated ", {"tab", "separated"}},
        // An unclosed quote runs to the end.
        {"/LOG=\"/tmp/a b.log", {"/LOG=/tmp/a b.log"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::splitInstallerCommandLine(c.line), c.arguments) << "[" << c.line << "]";
}

// The arguments carry shell metacharacters, quotes and a backslash, and the script prints each on
// its own line, so getting them back unchanged shows none was split or expanded.
TEST(ProcessLauncherTest, PassesEveryArgumentUnchangedAndReportsTheExitStatus) {
    TempFolder folder;
    const std::string script = folder / "args.sh";
    writeScript(script, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\nexit 3\n");
    const std::vector<std::string> arguments = {"/DIR=/opt/Copperleaf Salvage/", "$HOME",
                                                "a;b|c", "`id`", "\\\"", "*"};
    ::setenv("OUT", (folder / "out").c_str(), 1);
    int error = -1;
    // OUT is set only around start, so the script can find its output file only through the
    // environment the child received at launch.
    auto child = platform::processLauncher().start(script, arguments, "", error);
    ::unsetenv("OUT");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_GT(child->pid(), 0);
    // waitFor takes milliseconds and returns true once the child has ended; the script's exit code
    // 3 must then come back from exitStatus.
    ASSERT_TRUE(child->waitFor(10000));
    EXPECT_EQ(child->exitStatus(), 3);
    // Waiting again on a child that has already ended returns true at once.
    EXPECT_TRUE(child->waitFor(0));
    EXPECT_EQ(readLines(folder / "out"), arguments);
}

TEST(ProcessLauncherTest, RunsInTheWorkingFolderAndFindsProgramsInPath) {
    TempFolder folder;
    int error = -1;
    // A bare program name is looked up in PATH, and pwd writing to a relative file shows that the
    // child ran inside the given folder.
    auto child = platform::processLauncher().start("sh", {"-c", "pwd > where"}, folder.path(),
                                                   error);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->waitFor(10000));
    EXPECT_EQ(child->exitStatus(), 0);
    EXPECT_EQ(readLines(folder / "where"), std::vector<std::string>{folder.path()});
}

TEST(ProcessLauncherTest, RefusesWhatCannotBeStarted) {
    TempFolder folder;
    const std::string notExecutable = folder / "plain.txt";
    std::ofstream(notExecutable) << "text";
    struct Case {
        std::string program;
        std::string workingFolder;
        int error;
    };
    // A missing path and a name not found in PATH both report ENOENT, a file without execute
    // permission gives EACCES, and a missing working folder gives ENOENT even though the program
    // exists.
    const Case cases[] = {
        {folder / "missing", "", ENOENT},
        {"copperleaf-no-such-program", "", ENOENT},
        {notExecutable, "", EACCES},
        {"/bin/sh", folder / "no-such-folder", ENOENT},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(platform::processLauncher().start(c.program, {}, c.workingFolder, error),
                  nullptr)
            << c.program;
        EXPECT_EQ(error, c.error) << c.program;
    }
}

TEST(ProcessLauncherTest, AWaitEndsAtItsLimitAndTheChildKeepsRunning) {
    int error = 0;
    auto child = platform::processLauncher().start("/bin/sleep", {"30"}, "", error);
    ASSERT_NE(child, nullptr);
    // A 50 ms wait on a 30-second sleep runs out; exitStatus stays -1, and signal 0 confirms that
    // the process is still alive.
    EXPECT_FALSE(child->waitFor(50));
    EXPECT_EQ(child->exitStatus(), -1);
    EXPECT_EQ(::kill(child->pid(), 0), 0);
    ::kill(child->pid(), SIGTERM);
    ASSERT_TRUE(child->waitFor(10000));
    // A child ended by a signal reports 128 plus the signal number, the shell's convention.
    EXPECT_EQ(child->exitStatus(), 128 + SIGTERM);
}

TEST(ProcessLauncherTest, AVerifiedDownloadIsMadeExecutableButNeverThroughALink) {
    TempFolder folder;
    const std::string download = folder / "setup.exe";
    std::ofstream(download) << "#!/bin/sh\nexit 7\n";
    ::chmod(download.c_str(), 0600);
    int error = 0;
    // Mode 0600 has no execute bit, so the launcher refuses with EACCES until markExecutable has
    // run.
    EXPECT_EQ(platform::processLauncher().start(download, {}, "", error), nullptr);
    EXPECT_EQ(error, EACCES);
    ASSERT_TRUE(platform::markExecutable(download));
    struct stat info;
    ASSERT_EQ(::stat(download.c_str(), &info), 0);
    // markExecutable grants execute to the owner only, turning 0600 into 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    auto child = platform::processLauncher().start(download, {}, "", error);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->waitFor(10000));
    EXPECT_EQ(child->exitStatus(), 7);

    const std::string other = folder / "other";
    std::ofstream(other) << "data";
    ::chmod(other.c_str(), 0600);
    ASSERT_EQ(::symlink(other.c_str(), (folder / "link").c_str()), 0);
    // A link, a folder and a missing path are all refused, and the link's target keeps mode 0600,
    // which shows the link was not followed.
    EXPECT_FALSE(platform::markExecutable(folder / "link"));
    EXPECT_FALSE(platform::markExecutable(folder.path()));
    EXPECT_FALSE(platform::markExecutable(folder / "missing"));
    ASSERT_EQ(::stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UrlOpenerTest, OnlyWebAddressesAreOpenedEachAsOneArgument) {
    TempFolder folder;
    const std::string log = folder / "opened";
    // The fake opener appends its argument count and first argument to the log, so each accepted
    // URL must arrive as exactly one argument.
    writeScript(folder / "opener", "printf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
    auto opener = platform::makeUrlOpener(folder / "opener");
    struct Case {
        std::string url;
        bool opened;
    };
    // Only http and https URLs with a host and no blank or line break are passed on; other
    // schemes, text that looks like an option, and empty input are refused without a log line.
    const Case cases[] = {
        {"https://127.0.0.1:28080/product/english.html", true},
        {"HTTP://example.test/a?b=c&d=e", true},
        {"ftp://example.test/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"http://", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(opener->open(c.url), c.opened) << c.url;
        if (c.opened)
            expected.push_back("1|" + c.url);
        // One at a time, so the lines arrive in order.
        if (c.opened)
            awaitLines(log, expected.size());
    }
    // The log must hold exactly the accepted URLs, in table order.
    EXPECT_EQ(awaitLines(log, expected.size()), expected);
    // A helper that does not exist makes open return false.
    EXPECT_FALSE(platform::makeUrlOpener(folder / "missing")->open("http://example.test/"));
}

}  // namespace
