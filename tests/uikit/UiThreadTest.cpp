// The UI-thread check as other threads see it while hosts come and go.
#include "uikit/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "uikit/headless/HeadlessHost.h"

namespace uikit {
namespace {

bool askedFromAnotherThread() {
    bool answer = false;
    std::thread([&] { answer = isUiThread(); }).join();
    return answer;
}

TEST(UiThreadTest, OnlyTheHostsThreadIsTheUiThreadWhileItLives) {
    EXPECT_TRUE(askedFromAnotherThread());  // no host: every thread passes
    {
        HeadlessHost host;
        EXPECT_TRUE(isUiThread());
        EXPECT_FALSE(askedFromAnotherThread());
    }
    EXPECT_TRUE(askedFromAnotherThread());
    bool onWorkerWithItsOwnHost = false;
    std::thread([&] {
        HeadlessHost host;  // made on a worker: that worker is the UI thread
        onWorkerWithItsOwnHost = isUiThread();
    }).join();
    EXPECT_TRUE(onWorkerWithItsOwnHost);
}

// Workers ask while the UI thread makes and releases hosts: the answer is
// read without a data race (ThreadSanitizer checks this), and a worker is
// never taken for the UI thread while a host exists. The host's lifetime is
// a generation count (odd while a host lives), so an answer counts only when
// one and the same host lived from before the question to after it.
TEST(UiThreadTest, WorkersAskWhileHostsAreMadeAndReleased) {
    std::atomic<unsigned> generation{0};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) {
        workers.emplace_back([&] {
            while (!stop) {
                const unsigned before = generation;
                const bool ui = isUiThread();
                const unsigned after = generation;
                if (before == after && before % 2 == 1 && ui)
                    ++wrong;
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        auto host = std::make_unique<HeadlessHost>();
        ++generation;
        std::this_thread::yield();
        ++generation;
        host.reset();
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
}  // namespace uikit
