/*
 * Checks what a loaded configuration decides for the run log: the installer file name, the working
 * folder, the log path, the line format and what a crash leaves behind. loadedConfig fills a
 * CConfigure from label markup the way the embedded skin does. Its result feeds makeWorkingFolder,
 * which makes the folder under TMPDIR. configureRunLog then sends logging into runLogPath inside
 * that folder, so the folder must exist first. The crash test forks a child per signal. The child
 * configures the log and crashes, and the parent reads the log the child left.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "src/CConfigure.h"
#include "src/EmbeddedConfigLabels.h"
#include "src/InstallerFileName.h"
#include "src/WorkingFolder.h"
#include "src/support/Logging.h"
#include "src/support/RunLogSetup.h"
#include "tests/TempFolder.h"

namespace {

TEST(RunLogTest, InstallerFileNameFollowsTheDownloadAddress) {
    const struct {
        const char* url;
        const char* version;
        const char* expected;
    } cases[] = {
        {"https://h.example/d/setup.exe", "8.1.0", "setup8.1.0.exe"},
        {"https://h.example/d/my.setup.exe", "8.3.0.0", "my.setup8.3.0.0.exe"},
        {"https://h.example/d/setup", "2", "setup2.exe"},
        {"setup.exe", "1", "setup1.exe"},
        {"", "1", "1.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installerFileName(c.url, c.version), c.expected) << c.url;
}

// Only name, version and download address are given as labels, so every other field that
// printContent shows stays empty or zero.
CConfigure loadedConfig(const std::string& name) {
    EmbeddedConfigLabels labels;
    labels.loadFromMarkup(
        "<VerticalLayout><Label name=\"Software_name\" text=\"" + name +
        "\"/><Label name=\"Software_version\" text=\"8.1.0\"/>"
        "<Label name=\"Download_url\" text=\"https://h.example/d/setup.exe\"/></VerticalLayout>");
    CConfigure config(57, 1033, 102);
    config.loadFromFile(labels);
    return config;
}

TEST(RunLogTest, TheWorkingFolderNeedsALoadedConfiguration) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    std::string folder, why;
    // A configuration that was only constructed has no name, so no folder is made and folder is
    // left empty.
    EXPECT_EQ(makeWorkingFolder(CConfigure(57, 1033, 102), folder, why), 0);
    EXPECT_TRUE(folder.empty());

    ASSERT_EQ(makeWorkingFolder(loadedConfig("Copperleaf Phone Salvage"), folder, why), 1) << why;
    // The folder is the product name under TMPDIR. The log name is the installer name built from
    // the address and version, plus ".log".
    EXPECT_EQ(folder, temp / "Copperleaf Phone Salvage");
    EXPECT_EQ(support::runLogPath(folder, loadedConfig("Copperleaf Phone Salvage")),
              temp / "Copperleaf Phone Salvage/setup8.1.0.exe.log");
}

TEST(RunLogTest, PrintContentLinesReachTheRunLogInTheConfiguredFormat) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    const CConfigure config = loadedConfig("Copperleaf Phone Salvage");
    std::string folder, why;
    ASSERT_EQ(makeWorkingFolder(config, folder, why), 1) << why;
    // The log file lives inside the working folder, so this call comes after makeWorkingFolder.
    ASSERT_EQ(support::configureRunLog(folder, config), 1);
    config.printContent();
    // Flushes the logger so that every line is in the file before the file is read back.
    el::Loggers::getLogger("default")->flush();

    std::ifstream log(support::runLogPath(folder, config));
    ASSERT_TRUE(log.good());
    // A line is a date and time with milliseconds, then "--[Thread](id) ", then the message, which
    // is captured as group 1.
    const std::regex format(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}--\[Thread\]\(\d+\) (.*)$)");
    std::vector<std::string> messages;
    for (std::string line; std::getline(log, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, format)) << line;
        messages.push_back(match[1]);
    }
    // These are the lines printContent writes, in order. Software Id is 0 and the digest and
    // address fields are empty because loadedConfig sets none of them.
    const std::vector<std::string> expected = {
        " Configure Load From File! ",
        " [File ContentLength]: 0",
        " [Downloader Id]: 57",
        " [SoftWare Id]: 0",
        " [Site Id]: 102",
        " [Language Id]: 1033",
        " [Software Name]: Copperleaf Phone Salvage",
        " [Software Version]: 8.1.0",
        " [Remote Path]: https://h.example/d/setup.exe",
        " [MD5 String]: ",
        " [Process Name]: ",
        " [Install Url]: ",
        " [Banner Url]: ",
        " [Licensefile Url]: ",
        " [Extra Download Url]: ",
        " [Cnet Download Url]: ",
        " [MD5 Extra String]: ",
        " [SHA256 String]: ",
    };
    EXPECT_EQ(messages, expected);
}

// Ends the calling process with `signal`, as a real fault where one can be
// made without the sanitizers reporting it first.
[[noreturn]] void crashWith(int signal) {
    // Address 16 lies in the first page, which is not mapped, so the write faults with SIGSEGV.
    if (signal == SIGSEGV) {
        volatile uintptr_t unmapped = 16;
        *reinterpret_cast<volatile int*>(unmapped) = 1;
    } else if (signal == SIGILL) {
        __builtin_trap();
    }
    // SIGFPE and SIGINT are raised directly. The same call also covers a fault that somehow
    // returned.
    std::raise(signal);
    std::_Exit(3);  // not reached: the signal ends the process
}

// Reads the whole file into a string. A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A crash writes the library's "CRASH HANDLED" record, with the stack, into
// the run log before the process ends (abnormally: SIGABRT).
TEST(RunLogTest, ACrashLeavesItsRecordAndStackInTheRunLog) {
    // SIGINT is not a fault, yet the handler is expected to record it the same way.
    const struct {
        int signal;
        const char* name;
    } cases[] = {
        {SIGSEGV, "SIGSEGV"},
        {SIGFPE, "SIGFPE"},
        {SIGILL, "SIGILL"},
        {SIGINT, "SIGINT"},
    };
    testing_support::TempFolder temp;
    testing_support::ScopedEnv tmpdir("TMPDIR", temp.path());
    for (const auto& c : cases) {
        // Each signal gets its own product name, and so its own folder and log file.
        const CConfigure config = loadedConfig(std::string("Crash ") + c.name);
        std::string folder, why;
        ASSERT_EQ(makeWorkingFolder(config, folder, why), 1) << why;
        std::fflush(nullptr);  // the child must not write the parent's buffered output again
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Only the child configures the log, so the crash handler is installed in the process that
        // crashes. The marker line proves normal logging reached the file first.
        if (child == 0) {
            support::configureRunLog(folder, config);
            LOG(INFO) << " about to crash";
            crashWith(c.signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
        // Whatever signal starts the crash, the handler ends the child with SIGABRT after writing
        // its record.
        EXPECT_EQ(WTERMSIG(status), SIGABRT) << c.name;

        const std::string log = fileText(support::runLogPath(folder, config));
        EXPECT_NE(log.find(" about to crash"), std::string::npos) << log;
        const std::string record =
            std::string("CRASH HANDLED; Application has crashed due to [") + c.name + "] signal";
        EXPECT_NE(log.find(record), std::string::npos) << log;
        // Matches the backtrace heading followed by at least one indented "[n] ..." frame line.
        const std::regex stackLine(R"(======= Backtrace: =========\n(    \[\d+\] .*\n)+)");
        EXPECT_TRUE(std::regex_search(log, stackLine)) << log;
    }
}

}  // namespace
