// A maker-server process for web-log tests, with its service records in a
// temporary folder, and the endpoints that point a client at it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/TempFolder.h"
#include "tests/fixtures/MakerServerProcess.h"
#include "tests/telemetry/ServiceRecords.h"
#include "weblog/Endpoints.h"

namespace testing_support {

// Wraps a maker-server process rooted in its own temporary folder. The process gets the paths of
// two record files, hits and requests, to write what it receives, and any service arguments are
// appended after them. The readers below parse those files again on every call.
class WebLogServer {
  public:
    explicit WebLogServer(const std::vector<std::string>& serviceArgs = {}) {
        MakerServerOptions options;
        options.root = folder_.path();
        // Both record files live in folder_, which is also the server's root.
        options.extraArgs = {"--hits=" + hitsFile(), "--requests=" + requestsFile()};
        options.extraArgs.insert(options.extraArgs.end(), serviceArgs.begin(), serviceArgs.end());
        process_ = std::make_unique<MakerServerProcess>(options);
    }

    bool ready() const { return process_->ready(); }
    std::string url(const std::string& path) const { return process_->httpUrl(path); }

    // faultPrefix goes in front of every path, so one prefix such as "/fault/404" makes all four
    // endpoints fail alike. An empty prefix gives the plain paths. The fields are, in order: the
    // software log, the log-server base, geolocation and the collector.
    weblog::Endpoints endpoints(const std::string& faultPrefix = "") const {
        return weblog::Endpoints{url(faultPrefix + "/downloads/service/softwarelog.txt"),
                                 url(faultPrefix), url(faultPrefix + "/geolocation/csv"),
                                 url(faultPrefix + "/collect")};
    }

    std::string hitsFile() const { return folder_ / "hits.json"; }
    std::string requestsFile() const { return folder_ / "requests.json"; }

    // Every service request so far, or those of one path.
    std::vector<RecordedParams> requests(const std::string& path = "") const {
        // Every call reads the whole file again, so the result includes all requests recorded so
        // far.
        std::vector<RecordedParams> all = readRecords(requestsFile());
        if (path.empty())
            return all;
        std::vector<RecordedParams> matching;
        for (const RecordedParams& record : all) {
            // Records are filtered on their "_path" value, so "/AddUserLog" selects only that
            // service's requests.
            if (recordValue(record, "_path") == path)
                matching.push_back(record);
        }
        return matching;
    }
    std::vector<RecordedParams> hits() const { return readRecords(hitsFile()); }

  private:
    // folder_ is declared before process_, so the folder exists before the process starts in it,
    // and the process is destroyed before the folder goes.
    TempFolder folder_;
    std::unique_ptr<MakerServerProcess> process_;
};

// A tick counter moved by hand.
class ManualClock : public platform::Clock {
  public:
    platform::Tick now = 1000;
    platform::Tick tickCount() override { return now; }
    // sleepMs returns at once and advances now, so code that waits between retries runs instantly.
    // Time then moves only through these sleeps and through direct changes to now.
    void sleepMs(uint32_t milliseconds) override { now += milliseconds; }
};

}  // namespace testing_support
