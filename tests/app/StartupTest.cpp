// Runs the installer executable as a user would and reads what it leaves.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/fixtures/XDisplay.h"
#include "tests/fixtures/XvfbTestMain.h"

// The child receives the test's own environment through this, so the TMPDIR, DISPLAY and
// COPPERLEAF_* values set by ScopedEnv in each test reach the installer.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The outcome of one run: exitCode stays -1 when the spawn fails, when the process is killed, or
// when it ends on a signal instead of exiting; output is whatever it wrote to standard output.
struct InstallerRun {
    int exitCode = -1;
    std::string output;
};

// Starts the installer, waits for its window and closes it with Alt+F4 (the
// system close command, which quits at once). A run that ends before it
// shows a window is only waited for.
InstallerRun runInstaller(const std::vector<std::string>& arguments, const std::string& scratch) {
    const std::string outputPath = scratch + "/stdout.txt";
    std::vector<std::string> argv = {COPPERLEAF_SETUP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 is opened onto the scratch file and truncated, so output holds
    // this run only; standard error stays the test's own.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // posix_spawn wants a null-terminated array of char*; these pointers point into argv's
    // strings, which stay alive until the call returns.
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    InstallerRun run;
    // raw[0] is used as a path and not searched in PATH. If the spawn fails, nothing is waited for
    // and the output file is read as it is.
    if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
        int status = 0;
        bool ended = false;
        // Polls for up to 60 s. Each round first reaps the process if it has ended, and only looks
        // for a window of that pid when it has not, so an installer that quits early is simply
        // recorded as ended.
        const std::string window = [&] {
            std::string id;
            testing_support::waitUntil(
                [&] {
                    ended = waitpid(pid, &status, WNOHANG) == pid;
                    if (!ended)
                        id = testing_support::waitForWindow("Copperleaf Salvage Setup", pid, 0ms);
                    return ended || !id.empty();
                },
                60s);
            return id;
        }();
        // Only a still-running installer that has shown a window is sent Alt+F4; the window is
        // focused first so that the key reaches it.
        if (!ended && !window.empty()) {
            testing_support::xdotool({"windowfocus", "--sync", window});
            testing_support::xdotool({"key", "alt+F4"});
        }
        // Up to 30 s more for the exit, whether the window was closed or none appeared within 60
        // s.
        if (!ended)
            ended = testing_support::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30s);
        // A run still alive is killed and reaped so no process outlives the test; ended stays
        // false, so its exit code is -1.
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        run.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The file is read only after the child has been reaped, so everything it wrote is there.
    std::ifstream in(outputPath);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// Reduces each run log line to its message, the text after "<date> <time>,<ms>--[Thread](<id>) ".
// The regex takes the one space of the format, so the messages keep their own leading space, which
// is why the expected ones start with a space. A line that does not fit is kept as "UNFORMATTED
// <line>", so the count still equals the line count.
std::vector<std::string> logMessages(const std::string& path) {
    std::ifstream log(path);
    const std::regex format(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}--\[Thread\]\(\d+\) (.*)$)");
    std::vector<std::string> messages;
    for (std::string line; std::getline(log, line);) {
        std::smatch match;
        messages.push_back(std::regex_match(line, match, format) ? std::string(match[1])
                                                                 : "UNFORMATTED " + line);
    }
    return messages;
}

// Points the installer's maker services at a closed port, so that these runs
// always fall back to the embedded configuration, even when a maker-server
// happens to listen on the default port.
// The machine-state folder (registry store, firewall list) goes to the test's
// own folder too.
struct NoMakerServices {
    testing_support::ScopedEnv softwareLog{"COPPERLEAF_SOFTWARE_LOG_URL", "http://127.0.0.1:1/softwarelog.txt"};
    testing_support::ScopedEnv logServer{"COPPERLEAF_LOG_SERVER_URL", "http://127.0.0.1:1"};
    testing_support::ScopedEnv collector{"COPPERLEAF_COLLECTOR_URL", "http://127.0.0.1:1/collect"};
    testing_support::ScopedEnv geolocation{"COPPERLEAF_GEOLOCATION_URL", "http://127.0.0.1:1/csv"};
    // state is declared before stateDir so its path exists when stateDir reads it; members are
    // destroyed in reverse order, so the variable is restored before the folder is removed.
    testing_support::TempFolder state;
    testing_support::ScopedEnv stateDir{"COPPERLEAF_STATE_DIR", state.path()};
};

const char kProductFolder[] = "Copperleaf Phone Salvage";
const char kRunLog[] = "CopperleafPhoneSalvage_setup8.3.0.0.exe.log";

// TMPDIR points into the test's folder, so the product folder and its run log are looked for
// there.
TEST(StartupTest, OneStartLeavesTheRunLogWithTheWholeConfiguration) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    NoMakerServices offline;
    const InstallerRun run = runInstaller({}, temp.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "") << "without \"debug\" nothing reaches standard output";

    const std::vector<std::string> messages =
        logMessages(temp.path() + "/" + kProductFolder + "/" + kRunLog);
    // Stops here when the log is missing or empty, since every lookup below would fail anyway.
    ASSERT_FALSE(messages.empty());
    auto contains = [&messages](const std::string& wanted) {
        return std::find(messages.begin(), messages.end(), wanted) != messages.end();
    };
    EXPECT_TRUE(contains(" Configure Load From File! "));
    EXPECT_TRUE(contains(
        " Request For Product Config -- [Downloader Id]: 57 [Site Id]: 102 [Language Id]: 1033"));
    for (const char* line :
         {" [Downloader Id]: 57", " [SoftWare Id]: 6", " [Site Id]: 102", " [Language Id]: 1033",
          " [Software Name]: Copperleaf Phone Salvage", " [Software Version]: 8.3.0.0",
          " [File ContentLength]: 1212565", " [Process Name]: Copperleaf Phone Salvage.exe",
          " [MD5 Extra String]: "})
        EXPECT_TRUE(contains(line)) << line;
    // Only the prefix of the MD5 line is checked; the test does not fix its value.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind(" [MD5 String]: ", 0) == 0;
    }));
    for (const std::string& message : messages)
        EXPECT_EQ(message.find("UNFORMATTED"), std::string::npos) << message;

    // A second start appends to the same run log.
    EXPECT_EQ(runInstaller({}, temp.path()).exitCode, 0);
    // The second run logs the same lines again, so appending gives exactly twice the count; a log
    // rewritten from scratch would give messages.size().
    EXPECT_EQ(logMessages(temp.path() + "/" + kProductFolder + "/" + kRunLog).size(),
              2 * messages.size());
}

// Each case runs in fresh folders. Only a single argument equal to "debug", in lower case, may
// send the log to standard output.
TEST(StartupTest, OnlyTheExactWordDebugShowsTheLog) {
    const struct {
        std::vector<std::string> arguments;
        bool shown;
    } cases[] = {{{"debug"}, true},
                 {{"DEBUG"}, false},
                 {{"debug", "x"}, false},
                 {{"/debug"}, false},
                 {{}, false}};
    for (const auto& c : cases) {
        testing_support::TempFolder temp;
        testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
        NoMakerServices offline;
        const InstallerRun run = runInstaller(c.arguments, temp.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output.find(" Configure Load From File! ") != std::string::npos, c.shown)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
        // rfind(x, 0) == 0 is a starts-with test: with "debug", standard output begins with
        // "test\n".
        EXPECT_EQ(run.output.rfind("test\n", 0) == 0, c.shown);
    }
}

// The product folder is planted as a symbolic link to another folder. The installer must report
// it, keep logging to standard output and write no run log through the link.
TEST(StartupTest, AnUnsafeWorkingFolderLeavesTheLoggerUnconfigured) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    const std::string elsewhere = temp / "elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    ASSERT_EQ(symlink(elsewhere.c_str(), (temp / kProductFolder).c_str()), 0);
    NoMakerServices offline;

    const InstallerRun run = runInstaller({"debug"}, temp.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" Configure Load From File! "), std::string::npos)
        << "standard output still logs";
    std::ifstream planted(elsewhere + "/" + kRunLog);
    EXPECT_FALSE(planted.good()) << "nothing was written through the link";
}

TEST(StartupTest, WithoutADisplayItEndsWithZero) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    // Points at a display number with no server; the installer must still end by itself with 0.
    testing_support::ScopedEnv display("DISPLAY", ":31999");  // no such server
    NoMakerServices offline;
    EXPECT_EQ(0, runInstaller({}, temp.path()).exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    return testing_support::runTestsOnADisplay(argc, argv);
}
