// What the install-workflow tests share besides the engine's helpers
// (tests/engine/EngineTestSupport.h: fast clock, log capture, digests): a
// launcher whose waits follow the fast clock and a product installer that is
// a real shell script.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "src/Common/InstallUIMainWnd.h"
#include "src/Common/MessageBoxWnd.h"
#include "uikit/headless/HeadlessHost.h"

namespace testing_support {

// The real launcher, with waits shortened by the clock's factor.
class FastLauncher : public platform::ProcessLauncher {
  public:
    explicit FastLauncher(uint32_t factor) : factor_(factor) {}
    std::unique_ptr<platform::ChildHandle> start(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& workingFolder,
                                                 int& error) override {
        std::shared_ptr<platform::ChildHandle> child =
            platform::processLauncher().start(program, arguments, workingFolder, error);
        if (!child)
            return nullptr;
        std::lock_guard<std::mutex> guard(lock_);
        children_.push_back(child);
        return std::make_unique<Child>(child, factor_);
    }
    int startCount() const {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(children_.size());
    }
    // Ends every started program that still runs (an installer the workflow
    // gave up on). The handles are kept until then, so no pid is reused.
    ~FastLauncher() override {
        for (auto& child : children_) {
            if (!child->waitFor(0)) {
                ::kill(child->pid(), SIGKILL);
                child->waitFor(10000);
            }
        }
    }

  private:
    struct Child : platform::ChildHandle {
        Child(std::shared_ptr<platform::ChildHandle> inner, uint32_t factor)
            : inner(std::move(inner)), factor(factor) {}
        bool waitFor(uint32_t ms) override { return inner->waitFor(ms / factor); }
        int pid() const override { return inner->pid(); }
        int exitStatus() const override { return inner->exitStatus(); }
        std::shared_ptr<platform::ChildHandle> inner;
        uint32_t factor;
    };
    const uint32_t factor_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<platform::ChildHandle>> children_;
};

// A product installer: a shell script that writes each argument it got as a
// line of `recordPath`, then `seconds` of real sleep, and exits 0. Padding
// makes it `size` bytes, so its download takes several 1 MiB tasks.
inline std::string productInstallerScript(const std::string& recordPath, int seconds, size_t size) {
    std::string script =
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + recordPath + "'\n";
    // exec: killing the installer kills the sleep too, so no orphan keeps
    // the test's output open after the test.
    if (seconds > 0)
        script += "exec sleep " + std::to_string(seconds) + "\n";
    script += "exit 0\n";
    while (script.size() < size)
        script += "# padding so that the download needs more than one task ###############\n";
    return script;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs work on a thread of its own, as the install workflow runs, while the
// test's (UI) thread runs what it posts. A message box that opens is answered
// as a user would, by clicking `answer` in it; an answer that ends the process
// is recorded instead (the dialog is then closed by hand).
class WorkflowRunner {
  public:
    WorkflowRunner(uikit::HeadlessHost& host, InstallUIMainWnd& window)
        : host_(host), window_(window) {
        uikit::Host::setProcessEnder([this](int code) { processEnds.push_back(code); });
    }
    ~WorkflowRunner() { uikit::Host::setProcessEnder(nullptr); }
    WorkflowRunner(const WorkflowRunner&) = delete;
    WorkflowRunner& operator=(const WorkflowRunner&) = delete;

    void run(const std::function<void()>& work, const std::string& answer = "btn_yes") {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        // The user looks at the screen every few milliseconds.
        std::thread user([&] {
            while (!done) {
                host_.post([this, answer] { answerDialog(answer); });
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        while (!done) {
            host_.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        user.join();
        host_.runPending();
    }

    std::vector<int> messageKinds;  // every message box shown, in order
    std::vector<int> processEnds;   // exit codes of answers that end the process

  private:
    void answerDialog(const std::string& answer) {
        MessageBoxWnd* box = window_.messageBox();
        if (box == nullptr || !box->isCreated())
            return;
        messageKinds.push_back(box->kind());
        host_.click(*box, answer);
        if (box->isCreated())
            box->close(MessageBoxWnd::kClosedOtherwise);
    }

    uikit::HeadlessHost& host_;
    InstallUIMainWnd& window_;
};

}  // namespace testing_support
