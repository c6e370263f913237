// The checks Install runs before the workflow, on the real main window: the
// product running (real processes), free space (an injected file-system
// fact), the folder and pending renames (the registry store), the product
// service (a fake manager), the free-space labels and the uninstall values.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/DiskSpace.h"
#include "src/CConfigure.h"
#include "src/Common/MessageBoxWnd.h"
#include "tests/windows/FakeServiceManager.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Control.h"
#include "uikit/TabLayout.h"

// posix_spawn takes the environment explicitly; RunningProgram hands the child this process's own.
extern char** environ;

namespace {

using windows_testing::FakeServiceManager;
using windows_testing::MainWndFixture;

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";
// 2^30 bytes, so 100 * kGiB is 107374182400.
constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

// Builds a path that differs from the install folder only in letter case; the unsigned char cast
// keeps std::toupper defined for bytes above 127.
std::string upperCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Free space as the test says; records the folders asked about.
class FixedDiskSpace : public platform::DiskSpace {
  public:
    bool readable = true;
    platform::DiskSpaceFacts facts{100 * kGiB, 120 * kGiB};
    std::vector<std::string> asked;
    bool query(const std::string& folder, platform::DiskSpaceFacts& out) override {
        asked.push_back(folder);
        if (readable)
            out = facts;
        return readable;
    }
};

// A real process whose executable file is `name`, until the test ends.
class RunningProgram {
  public:
    // The process's executable file carries `name` because /bin/sleep is copied under it, and it
    // sleeps 60 seconds. copy_file throws if the file already exists, so each name is used once
    // per folder.
    RunningProgram(const std::string& folder, const std::string& name) {
        const std::string program = folder + "/" + name;
        std::filesystem::copy_file("/bin/sleep", program);
        std::string arg0 = program, arg1 = "60";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        // On a failed spawn pid_ stays 0, so started() reports false and the destructor does
        // nothing.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = 0;
    }
    // Kills and reaps the child so no zombie is left behind.
    ~RunningProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = 0;
};

class HostChecksTest : public MainWndFixture {
  protected:
    // The fakes are wired into the services before any test calls createWindow, so the window
    // reads free space and services through them.
    HostChecksTest() {
        services.diskSpace = &disk;
        services.services = &serviceManager;
    }

    CConfigure& config() { return *window->configuration(); }

    // Runs `check` on the UI thread, answering the message box it opens (if
    // any) with its first button. Returns the kinds shown.
    std::vector<int> answeringMessages(const std::function<void()>& check) {
        std::vector<int> kinds;
        bool done = false;
        std::function<void()> answer = [&] {
            if (done)
                return;
            MessageBoxWnd* box = window->messageBox();
            if (box == nullptr || !box->isCreated()) {
                host.post(answer);
                return;
            }
            kinds.push_back(box->kind());
            EXPECT_TRUE(host.click(*box, "btn_yes"));
        };
        host.post(answer);
        check();
        done = true;
        runPosted();
        return kinds;
    }

    // Replaces the whole value each time, so an empty list leaves nothing pending from the
    // previous case.
    void setPendingRenames(const std::vector<std::string>& operations) {
        ASSERT_TRUE(registry->createKey(kSessionManager));
        ASSERT_TRUE(registry->writeMultiString(kSessionManager, kPendingRenames, operations));
    }

    int tabOf(const char* name) { return window->find<uikit::TabLayout>(name)->currentIndex(); }

    FixedDiskSpace disk;
    FakeServiceManager serviceManager;
};

// AppIsRunning returns true when the product is free to install, as the expectations below show.
TEST_F(HostChecksTest, TheProductRunningUnderItsExactNameStopsInstall) {
    createWindow();
    testing_support::TempFolder programs;
    // The pid keeps concurrent runs of this test from seeing each other's process.
    const std::string name = "Salvage Probe " + std::to_string(getpid());
    config().Process_name = name;

    {
        RunningProgram other(programs.path(), "salvage probe " + std::to_string(getpid()));
        ASSERT_TRUE(other.started());
        bool free = false;
        EXPECT_TRUE(answeringMessages([&] { free = window->AppIsRunning(); }).empty());
        EXPECT_TRUE(free) << "another letter case is another program";
    }
    RunningProgram product(programs.path(), name);
    ASSERT_TRUE(product.started());
    bool free = true;
    EXPECT_EQ(answeringMessages([&] { free = window->AppIsRunning(); }),
              std::vector<int>{MessageBoxWnd::kProductRunning});
    EXPECT_FALSE(free);
}

TEST_F(HostChecksTest, MoreThan300MiBMustBeAvailable) {
    createWindow();
    // 314572800 is exactly 300 * 1024 * 1024: 300 MiB fails, one byte more passes, and zero or an
    // unreadable disk fails too.
    const struct {
        bool readable;
        uint64_t available;
        bool passes;
    } cases[] = {
        {true, 314572800, false},
        {true, 314572801, true},
        {true, 0, false},
        {false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.available) + (c.readable ? "" : " unreadable"));
        disk.readable = c.readable;
        disk.facts.availableBytes = c.available;
        disk.facts.totalFreeBytes = 100 * kGiB;  // the reserve for root does not count
        disk.asked.clear();
        // Starting from the opposite of the expected result proves the check really set it.
        bool passed = !c.passes;
        const std::vector<int> shown =
            answeringMessages([&] { passed = window->CheckDiskSpace(); });
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(shown,
                  c.passes ? std::vector<int>{} : std::vector<int>{MessageBoxWnd::kNotEnoughSpace});
        // Only the install path is asked about, once per check.
        EXPECT_EQ(disk.asked, std::vector<std::string>{window->GetInstallPath()});
    }
}

// A pending rename inside the folder moves it to "<folder> 1", one inside "<folder> 1" as well
// gives "<folder> 2"; a path that only shares the prefix ("<folder>2") or differs in case leaves
// it alone.
TEST_F(HostChecksTest, APendingRenameMovesTheInstallationToANumberedSibling) {
    createWindow();
    const std::string folder = window->GetInstallPath();
    const std::string name = config().Software_name;
    const struct {
        const char* title;
        std::vector<std::string> pending;
        std::string expected;
        bool event;
    } cases[] = {
        {"nothing pending", {}, folder, false},
        {"a file inside", {"\\??\\" + folder + "/bin/old.dll", ""}, folder + " 1", true},
        {"inside the folder and its first sibling",
         {"\\??\\" + folder + "/a.dll", "", "\\??\\" + folder + " 1/b.dll", ""},
         folder + " 2",
         true},
        {"a folder that only starts alike", {"\\??\\" + folder + "2/x.dll", ""}, folder, false},
        {"other letter case", {"\\??\\" + upperCase(folder) + "/x.dll"}, folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        setPendingRenames(c.pending);
        clearEvents();
        // Resetting to tab 0 lets the checks below show that PrepareInstallDir itself switched to
        // tab 1.
        window->find<uikit::TabLayout>("main_tablayout")->selectItem(0);
        window->find<uikit::Control>("install_file_path_edit")->setText(folder);
        bool prepared = false;
        EXPECT_TRUE(answeringMessages([&] { prepared = window->PrepareInstallDir(); }).empty());
        ASSERT_TRUE(prepared);
        std::string expected = c.expected;
        // The product's name is appended unless the expected path already contains it.
        if (expected.find(name) == std::string::npos)
            expected += "/" + name;
        EXPECT_EQ(window->installFolder(), expected);
        EXPECT_EQ(textOf("install_file_path_edit"), expected);
        EXPECT_EQ(tabOf("main_tablayout"), 1);
        EXPECT_EQ(tabOf("page_layout"), 1);
        // The original folder exists afterwards in every case, moved or not.
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // ProcessNeedRestartSign is reported only when the installation moved to a numbered
        // sibling.
        EXPECT_EQ(actions(), c.event ? std::vector<std::string>{"ProcessNeedRestartSign"}
                                     : std::vector<std::string>{});
    }
}

TEST_F(HostChecksTest, AFolderThatCannotBeMadeIsRefused) {
    createWindow();
    // A plain file where a folder is needed makes the folder below it impossible to create.
    std::ofstream(temp / "plain-file") << "in the way";
    window->find<uikit::Control>("install_file_path_edit")->setText(temp / "plain-file/Salvage");
    bool prepared = true;
    EXPECT_EQ(answeringMessages([&] { prepared = window->PrepareInstallDir(); }),
              std::vector<int>{MessageBoxWnd::kPathInvalid});
    EXPECT_FALSE(prepared);
    EXPECT_EQ(tabOf("main_tablayout"), 0);

    // Too little space is found first, before anything is created.
    disk.facts.availableBytes = 1;
    EXPECT_EQ(answeringMessages([&] { prepared = window->PrepareInstallDir(); }),
              std::vector<int>{MessageBoxWnd::kNotEnoughSpace});
}

// An emptied or relative path box names no usable folder: nothing is created
// below the process's working folder.
TEST_F(HostChecksTest, ARelativeOrEmptyFolderIsRefused) {
    createWindow();
    const std::filesystem::path before = std::filesystem::current_path();
    // Working inside the temporary folder means anything created relative to the working folder
    // would show up in the checks below; the old folder is restored before them.
    std::filesystem::current_path(temp.path());
    for (const char* text : {"", "relative/place"}) {
        window->find<uikit::Control>("install_file_path_edit")->setText(text);
        bool prepared = true;
        EXPECT_EQ(answeringMessages([&] { prepared = window->PrepareInstallDir(); }),
                  std::vector<int>{MessageBoxWnd::kPathInvalid})
            << '"' << text << '"';
        EXPECT_FALSE(prepared);
        EXPECT_EQ(tabOf("main_tablayout"), 0);
    }
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(temp / "Copperleaf Phone Salvage"));
    EXPECT_FALSE(std::filesystem::exists(temp / "relative"));
}

TEST_F(HostChecksTest, TheProductServiceIsStoppedAndWaitedFor) {
    using State = platform::ServiceState;
    const char kService[] = "BrackwellDataRecoveryService";
    // softwareId 105 maps to kService and 42 to no service; each failure has its own status from 1
    // to 4, and 0 means nothing to do or stopped.
    const struct {
        const char* title;
        int softwareId;
        bool reachable;
        bool present;
        FakeServiceManager::Script script;
        int status;
        int stopRequests;
        State finalState;
    } cases[] = {
        {"no service for this product", 42, true, true, {}, 0, 0, State::Running},
        {"no service manager", 105, false, true, {}, 1, 0, State::Running},
        {"service absent", 105, true, false, {}, 2, 0, State::Running},
        {"status unreadable", 105, true, true, {State::Running, false}, 3, 0, State::Running},
        {"stop refused", 105, true, true, {State::Running, true, false}, 4, 1, State::Running},
        {"not running", 105, true, true, {State::Stopped}, 0, 0, State::Stopped},
        {"running, stops", 105, true, true, {State::Running, true, true, 3}, 0, 1, State::Stopped},
        {"running, stops with a wait hint",
         105,
         true,
         true,
         {State::Running, true, true, 1, 2000},
         0,
         1,
         State::Stopped},
    };
    createWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        config().Software_id = c.softwareId;
        serviceManager.reachable = c.reachable;
        // The Script is copied into the map and the fake mutates that copy, which is why
        // finalState is read back from the map.
        serviceManager.services.clear();
        if (c.present)
            serviceManager.services[kService] = c.script;
        // Only stopRequests is reset per case; statusReads keeps accumulating.
        serviceManager.stopRequests = 0;
        EXPECT_EQ(window->StopProductService(), c.status);
        EXPECT_EQ(serviceManager.stopRequests, c.stopRequests);
        if (c.present) {
            EXPECT_EQ(serviceManager.services[kService].state, c.finalState);
        }
    }
}

TEST_F(HostChecksTest, AServiceThatNeverStopsIsWaitedForAboutHalfAMinute) {
    createWindow();
    config().Software_id = 6;
    FakeServiceManager::Script never;
    // -1 keeps the service in StopPending however often it is read.
    never.readsUntilStopped = -1;
    serviceManager.services["BrackwellWinAdService"] = never;

    // The wait is measured on the host's clock, so the window's sleeps are counted there, between
    // 30000 and 31000 ticks.
    const platform::Tick start = host.clock().tickCount();
    EXPECT_EQ(window->StopProductService(), 0);
    const uint32_t waited = platform::tickDiff(host.clock().tickCount(), start);
    EXPECT_GE(waited, 30000u);
    EXPECT_LE(waited, 31000u);
    // A wait hint of 0 still sleeps between looks: not a busy loop.
    EXPECT_LE(serviceManager.statusReads, 200);
    EXPECT_EQ(serviceManager.services["BrackwellWinAdService"].state,
              platform::ServiceState::StopPending);
}

TEST_F(HostChecksTest, FreeSpaceLabelsUseTheLanguagesFormatAndSeparator) {
    // 10.5 GiB of free bytes while only 1 byte is available shows the labels use the total free
    // bytes.
    disk.facts.totalFreeBytes = static_cast<uint64_t>(10.5 * kGiB);
    disk.facts.availableBytes = 1;  // the labels show all free bytes
    createWindow();
    const struct {
        int language;
        const char* number;
    } cases[] = {{0, "10.5"}, {4, "10,5"}, {1, "10.5"}, {5, "10,5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        window->setLanguageIndex(c.language);
        // The language change posts its updates; runPosted lets them land before the labels are
        // refreshed.
        window->ApplyLanguage();
        runPosted();
        ASSERT_TRUE(window->UpdateDiskSpaceLabels(temp.path()));
        EXPECT_NE(textOf("space_free").find(c.number), std::string::npos) << textOf("space_free");
        EXPECT_EQ(textOf("space_free").find('%'), std::string::npos);
        EXPECT_FLOAT_EQ(window->freeSpace(), 10.5f);
    }

    // When the disk cannot be read, the function returns false and leaves the free-space label as
    // it was.
    disk.readable = false;
    window->find<uikit::Control>("space_free")->setText("before");
    EXPECT_FALSE(window->UpdateDiskSpaceLabels(temp.path()));
    EXPECT_EQ(textOf("space_free"), "before");
    EXPECT_FALSE(textOf("space_need").empty()) << "the space needed is shown in every case";
}

TEST_F(HostChecksTest, UninstallValuesRoundTrip) {
    createWindow();
    // The mixed-case "SoftWare" and the lower-case value name read back below show keys and value
    // names are matched regardless of case.
    const std::string key =
        "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + config().Software_name;
    std::string text = "unchanged";
    // An absent value fails the read and leaves `text` unchanged.
    EXPECT_FALSE(window->ReadUninstallValue("RequestTooMuchTimes", text));
    EXPECT_EQ(text, "unchanged");

    ASSERT_TRUE(window->WriteUninstallValue("RequestTooMuchTimes", "5"));
    ASSERT_TRUE(window->ReadUninstallValue("requesttoomuchtimes", text));
    EXPECT_EQ(text, "5");

    // Written by others: the text ends at its first NUL; more than 130
    // characters (260 bytes of UTF-16) do not fit the value buffer.
    ASSERT_TRUE(registry->writeString(key, "WithNul", std::string("7\0rest", 6)));
    ASSERT_TRUE(window->ReadUninstallValue("WithNul", text));
    EXPECT_EQ(text, "7");
    ASSERT_TRUE(registry->writeString(key, "Fits", std::string(130, 'x')));
    EXPECT_TRUE(window->ReadUninstallValue("Fits", text));
    ASSERT_TRUE(registry->writeString(key, "TooLong", std::string(131, 'x')));
    EXPECT_FALSE(window->ReadUninstallValue("TooLong", text));
}

}  // namespace
