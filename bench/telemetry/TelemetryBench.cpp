// telemetry-bench: 10 000 usage events queued from 4 threads and delivered to
// maker-server's collector on loopback. Reports the longest AddEvent call
// (against a slow collector and a prompt one), the delivery rate, and whether
// every event arrived, in each thread's order. Target: every AddEvent call
// under kAddEventTargetMs (a quarter of the 200 ms lock bound), nothing lost or
// reordered. Prints PASS or FAIL and exits 0 only on PASS.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "src/support/CUserLog.h"
#include "tests/TempFolder.h"
#include "tests/telemetry/ServiceRecords.h"
#include "tests/weblog/WebLogServer.h"
#include "weblog/WebLog.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 4;
constexpr int kEvents = 10000;
constexpr double kAddEventTargetMs = 50;

struct Run {
    double longestAddEventMs = 0;
    double queueSeconds = 0;
};

// Queues kEvents events from kThreads threads; returns the longest single call.
Run queueEvents(CUserLog& log) {
    std::vector<double> longest(kThreads, 0);
    std::vector<std::thread> senders;
    const auto start = Clock::now();
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&log, &longest, t] {
            for (int i = 0; i < kEvents / kThreads; ++i) {
                const auto before = Clock::now();
                log.AddEvent("DownloaderInfo", "T" + std::to_string(t), std::to_string(i));
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                longest[t] = std::max(longest[t], ms);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    Run run;
    run.queueSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.longestAddEventMs = *std::max_element(longest.begin(), longest.end());
    return run;
}

std::unique_ptr<CUserLog> reporter(const weblog::Endpoints& endpoints,
                                   platform::RegistryStore& store, platform::Clock& clock) {
    std::unique_ptr<IWebLog, WebLogReleaser> client(new weblog::WebLog(endpoints, store, clock));
    return std::make_unique<CUserLog>(std::move(client),
                                      ReporterSettings{"UA-BENCH-1", "1.0.0", "a", "b", "c"});
}

}  // namespace

int main() {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv state("COPPERLEAF_STATE_DIR", temp / "state");
    auto store = platform::openFileRegistryStore(temp / "registry");
    testing_support::ManualClock clock;

    double longestMs = 0;
    {
        // A collector that takes 50 ms per hit: senders must not notice.
        testing_support::WebLogServer slow;
        if (!slow.ready())
            return 1;
        auto log = reporter(slow.endpoints("/fault/slow-50"), *store, clock);
        const Run run = queueEvents(*log);
        longestMs = run.longestAddEventMs;
        std::printf("slow collector (50 ms/hit): longest AddEvent %.3f ms (bound 200 ms)\n",
                    run.longestAddEventMs);
    }

    testing_support::WebLogServer server;
    if (!server.ready())
        return 1;
    auto log = reporter(server.endpoints(), *store, clock);
    testing_support::waitForRecords(server.hitsFile(), [](const auto& hits) {
        return !hits.empty();  // launchDownloader001: identification is over
    });
    const auto start = Clock::now();
    const Run run = queueEvents(*log);
    const auto hits = testing_support::waitForRecords(
        server.hitsFile(), [](const auto& all) { return all.size() >= kEvents + 1; },
        std::chrono::minutes(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    int next[kThreads] = {};
    int reordered = 0;
    for (const auto& hit : hits) {
        const std::string action = testing_support::recordValue(hit, "ea");
        if (action.size() != 2 || action[0] != 'T')
            continue;
        const int thread = action[1] - '0';
        if (testing_support::recordValue(hit, "el") != std::to_string(next[thread]))
            ++reordered;
        ++next[thread];
    }
    int delivered = 0;
    for (int count : next)
        delivered += count;
    std::printf("prompt collector: longest AddEvent %.3f ms; queued in %.3f s\n",
                run.longestAddEventMs, run.queueSeconds);
    std::printf("delivered %d of %d events in %.2f s: %.0f hits/s; lost %d, out of order %d\n",
                delivered, kEvents, seconds, delivered / seconds, kEvents - delivered, reordered);
    longestMs = std::max(longestMs, run.longestAddEventMs);
    const bool pass = delivered == kEvents && reordered == 0 && longestMs < kAddEventTargetMs;
    std::printf("%s (target: AddEvent < %.0f ms, none lost or reordered)\n", pass ? "PASS" : "FAIL",
                kAddEventTargetMs);
    return pass ? 0 : 1;
}
