// The launch splash on the real main window's skin (headless host): its
// frame animation, the product started by its launch thread (a real process
// where the machine can have one), the "error" box and the end of the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "src/Common/CAlientWnd.h"
#include "tests/windows/MainWndFixture.h"
#include "uikit/Control.h"
#include "uikit/Host.h"

namespace {

// Records the programs it is asked to start and pretends they started.
class RecordingLauncher : public platform::ProcessLauncher {
  public:
    // One call to start: the program, its arguments and its working folder.
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::string folder;
    };
    std::vector<Start> starts;

    // Records the call and reports success: error 0, and a child that has already ended with pid
    // 4242. No real process is started.
    std::unique_ptr<platform::ChildHandle> start(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& folder, int& error) override {
        starts.push_back({program, arguments, folder});
        error = 0;
        return std::make_unique<Child>();
    }

  private:
    struct Child : platform::ChildHandle {
        bool waitFor(uint32_t) override { return true; }
        int pid() const override { return 4242; }
    };
};

// A clock whose sleeps wait until the test opens it (then return at once).
class GateClock : public platform::Clock {
  public:
    platform::Tick tickCount() override { return 0; }
    // Blocks until open() is called, then records the requested length. Only sleeps that have
    // returned appear in slept().
    void sleepMs(uint32_t ms) override {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
        slept_.push_back(ms);
    }
    // notify_all wakes every waiting sleeper. open_ stays true, so later sleeps return at once.
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Returns a copy under the lock, because the launch thread may append at the same moment.
    std::vector<uint32_t> slept() {
        std::lock_guard<std::mutex> lock(mutex_);
        return slept_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::vector<uint32_t> slept_;
};

// Replaces the process ender, so ending records the exit code and the number of boxes shown by
// then instead of exiting. The destructor puts back a null ender.
class SplashTest : public windows_testing::MainWndFixture {
  protected:
    SplashTest() {
        uikit::Host::setProcessEnder([this](int code) {
            endings.push_back(code);
            boxesAtEnd = host.messageBoxes().size();
        });
    }
    ~SplashTest() override { uikit::Host::setProcessEnder(nullptr); }

    // Expects the named control to exist in the window; the result of findControl is used without
    // a check.
    std::string bk(uikit::Window& w, const std::string& name) {
        return w.findControl(name)->bkImage();
    }

    std::vector<int> endings;
    size_t boxesAtEnd = 0;
};

// The rows fit inner = (tick − 1) mod 9 + 1, so 23 gives 5 and 1000 gives 1. Outer runs 2 to 11
// for ticks 1 to 10 and 1 to 12 for ticks 12 to 23, and is cleared from 24 on.
TEST(SplashFramesTest, TicksPickInnerAndOuterFrames) {
    struct Case {
        uint32_t tick;
        int inner;
        int outer;  // 0: cleared
    };
    for (const Case& c : {Case{1, 1, 2}, Case{9, 9, 10}, Case{10, 1, 11}, Case{12, 3, 1},
                          Case{23, 5, 12}, Case{24, 6, 0}, Case{25, 7, 0}, Case{1000, 1, 0}}) {
        const CAlientWnd::Frames f = CAlientWnd::framesForTick(c.tick);
        EXPECT_EQ("skin/gif/" + std::to_string(c.inner) + ".png", f.inner) << c.tick;
        EXPECT_EQ(
            c.outer == 0 ? std::string() : "skin/light_gif/" + std::to_string(c.outer) + ".png",
            f.outer)
            << c.tick;
    }
}

// A quoted program may contain blanks. The folder is the program path up to and including its last
// '/', and is empty when there is no slash. Empty quotes or blanks alone fail and leave every
// output empty.
TEST(SplashCommandLineTest, ProgramArgumentsAndWorkingFolder) {
    struct Case {
        const char* line;
        bool ok;
        const char* program;
        std::vector<std::string> arguments;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"\"/opt/Copperleaf Salvage/salvage\"",
         true,
         "/opt/Copperleaf Salvage/salvage",
         {},
         "/opt/Copperleaf Salvage/"},
        {"\"/home/u/My Apps/salvage\" --open \"a b\"",
         true,
         "/home/u/My Apps/salvage",
         {"--open", "a b"},
         "/home/u/My Apps/"},
        {"/usr/bin/salvage", true, "/usr/bin/salvage", {}, "/usr/bin/"},
        {"\"salvage\"", true, "salvage", {}, ""},
        {"\"\"", false, "", {}, ""},
        {"   ", false, "", {}, ""},
    };
    for (const Case& c : cases) {
        std::string program;
        std::string folder;
        std::vector<std::string> arguments;
        EXPECT_EQ(c.ok, CAlientWnd::parseCommandLine(c.line, program, arguments, folder)) << c.line;
        EXPECT_EQ(c.program, program) << c.line;
        EXPECT_EQ(c.arguments, arguments) << c.line;
        EXPECT_EQ(c.folder, folder) << c.line;
    }
}

// At most the first three dot-separated parts are kept: "1.2.3.4.5" gives "1.2.3". Shorter and
// empty versions pass through unchanged.
TEST_F(SplashTest, VersionKeepsThreeParts) {
    InstallUIMainWnd& w = createWindow();
    for (const auto& [given, kept] :
         std::vector<std::pair<std::string, std::string>>{{"8.3.0.0", "8.3.0"},
                                                          {"8.3.0", "8.3.0"},
                                                          {"8", "8"},
                                                          {"1.2.3.4.5", "1.2.3"},
                                                          {"", ""}}) {
        CAlientWnd splash(w, "\"/x/y\"", given);
        EXPECT_EQ(kept, splash.version()) << given;
    }
}

// Every tick of timer 1000 (150 ms) moves the process-wide frame counter on
// and shows its frames; the launch thread is held in its first wait meanwhile.
TEST_F(SplashTest, AnimationFollowsTheFrameCounter) {
    InstallUIMainWnd& w = createWindow();
    RecordingLauncher launcher;
    GateClock gate;
    // With these services the launch thread blocks in its first sleep, so the animation can be
    // checked with nothing started.
    CAlientWnd splash(w, "\"/opt/p/salvage\"", "8.3.0.0", SplashServices{&launcher, &gate});
    ASSERT_EQ(1, splash.create(w.skin(), CAlientWnd::kSkinFile, CAlientWnd::kTitle));
    EXPECT_EQ("skin/gif/1.png", bk(splash, "foreImage"));
    // The version label is still empty right after create.
    EXPECT_EQ("", splash.findControl("version")->text());
    // The frame counter is process-wide, so every check is relative to its value here.
    const uint32_t before = CAlientWnd::frameCounter();
    // 149 ms is one short of the 150 ms period, so no tick fires yet.
    host.advance(149);
    EXPECT_EQ(before, CAlientWnd::frameCounter());
    for (uint32_t tick = 1; tick <= 30; ++tick) {
        // The first step adds only the missing 1 ms, so the first tick lands at 150 ms. Every
        // later step is one full period.
        host.advance(CAlientWnd::kAnimationMs - (tick == 1 ? 149 : 0));
        ASSERT_EQ(before + tick, CAlientWnd::frameCounter());
        const CAlientWnd::Frames f = CAlientWnd::framesForTick(before + tick);
        EXPECT_EQ(f.inner, bk(splash, "foreImage")) << tick;
        EXPECT_EQ(f.outer, bk(splash, "outImage")) << tick;
    }
    EXPECT_EQ("", bk(splash, "outImage"));  // at least 24 ticks: cleared
    EXPECT_TRUE(launcher.starts.empty());
    gate.open();
    // runPending runs what the launch thread posts to the UI until the ending is recorded.
    while (endings.empty()) {
        host.runPending();
        std::this_thread::yield();
    }
    EXPECT_EQ(std::vector<int>{0}, endings);
    EXPECT_EQ(1u, launcher.starts.size());
    // Two one-second sleeps: one before the start and one before the end.
    EXPECT_EQ((std::vector<uint32_t>{1000, 1000}), gate.slept());
}

// Start: the main window hides, the splash starts the product from the
// product's folder one second after set-up and ends the process a second later.
TEST_F(SplashTest, StartRunsTheProductFromItsFolderThenEnds) {
    // The launcher must be in services before createWindow so that the window hands it on.
    RecordingLauncher launcher;
    services.launcher = &launcher;
    InstallUIMainWnd& w = createWindow();
    const platform::Tick start = host.now();
    runLaunchSplash(w, "\"" + programFiles + "/Copperleaf Salvage/salvage\"");
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(1u, launcher.starts.size());
    EXPECT_EQ(programFiles + "/Copperleaf Salvage/salvage", launcher.starts[0].program);
    EXPECT_TRUE(launcher.starts[0].arguments.empty());
    EXPECT_EQ(programFiles + "/Copperleaf Salvage/", launcher.starts[0].folder);
    EXPECT_EQ(std::vector<int>{0}, endings);
    EXPECT_TRUE(host.messageBoxes().empty());
    // The host clock moved exactly 2000 ms, the two one-second waits.
    EXPECT_EQ(2000u, platform::tickDiff(host.now(), start));
}

// A real program in a folder with a blank: it runs in its own folder.
TEST_F(SplashTest, TheRealProductStartsInItsFolder) {
    const std::string folder = programFiles + "/Copperleaf Salvage";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/salvage";
    // The script writes pwd to a scratch file and then renames it, so the poll below never reads a
    // half-written file.
    std::ofstream(program) << "#!/bin/sh\npwd > started.tmp && mv started.tmp started\n";
    // owner_all includes execute, so the script can run as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    InstallUIMainWnd& w = createWindow();
    runLaunchSplash(w, "\"" + program + "\"");
    EXPECT_EQ(std::vector<int>{0}, endings);
    EXPECT_TRUE(host.messageBoxes().empty());
    // The process is real, so this waits in real time: up to 20 s, checking every 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(folder + "/started") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string cwd;
    std::getline(std::ifstream(folder + "/started"), cwd);
    // The folder is compared in canonical form, with its links resolved.
    EXPECT_EQ(std::filesystem::canonical(folder).string(), cwd);
}

// A missing program: the "error" box with the system's code 2, then the end.
TEST_F(SplashTest, AMissingProgramShowsTheErrorBoxThenEnds) {
    InstallUIMainWnd& w = createWindow();
    runLaunchSplash(w, "\"" + programFiles + "/nothing here/salvage\"");
    ASSERT_EQ(1u, host.messageBoxes().size());
    EXPECT_EQ("error", host.messageBoxes()[0].first);
    // The text carries the launcher's error code in parentheses.
    EXPECT_EQ("CreateProcess failed (2)", host.messageBoxes()[0].second);
    EXPECT_EQ(std::vector<int>{0}, endings);
    // One box counted at the end proves the box was shown before the process ended.
    EXPECT_EQ(1u, boxesAtEnd);
}

}  // namespace
