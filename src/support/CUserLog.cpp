#include "src/support/CUserLog.h"

#include <atomic>
#include <cstdio>

#include "platform/Resources.h"
#include "weblog/Endpoints.h"
#include "weblog/FormEncode.h"

struct CUserLog::Core {
    ReporterSettings settings;
    std::chrono::milliseconds idleWait = kIdleWait;
    std::unique_ptr<IWebLog, WebLogReleaser> client;

    BoundedLock queueLock;  // "UserLogMutex"
    std::deque<UsageEvent> queue;

    mutable std::mutex contextLock;
    int siteId = 0;
    std::string productName;

    std::atomic<bool> reporting{true};  // the user's consent to queueing events
    // Both change under queueLock, which the idle worker's wait checks them
    // under, so a stop is never missed; atomic for the reads outside it.
    std::atomic<bool> stop{false};     // the process ends: finish what is queued
    std::atomic<bool> abandon{false};  // the end cannot wait longer: finish now
    std::condition_variable_any wake;  // on queueLock: new events, the stop or the abandon
    std::mutex endLock;
    std::condition_variable endedSignal;
    std::atomic<bool> ended{false};  // set under endLock

    void add(UsageEvent event) {
        std::unique_lock<BoundedLock> lock(queueLock, kLockWait);
        if (!lock.owns_lock())
            return;
        queue.push_back(std::move(event));
        lock.unlock();
        wake.notify_one();
    }

    // Sets `flag` under the queue's lock and wakes the worker.
    void raise(std::atomic<bool>& flag) {
        {
            std::lock_guard<BoundedLock> lock(queueLock);
            flag = true;
        }
        wake.notify_all();
    }

    bool siteName(int site, std::string& name) const {
        switch (site) {
            case 101:
                name = settings.siteName101;
                return true;
            case 106:
                name = settings.siteName106;
                return true;
            case 102:
                name = settings.siteName102;
                return true;
            default:
                return false;
        }
    }

    std::string tail() const {
        int site;
        std::string product;
        {
            std::lock_guard<std::mutex> lock(contextLock);
            site = siteId;
            product = productName;
        }
        std::string text = "&cd1=" + weblog::PercentEncode(settings.versionText) + "&cd2=-1&";
        std::string name;
        if (siteName(site, name))
            text += "cd3=" + weblog::PercentEncode(name) + "&";
        return text + "cd4=" + weblog::PercentEncode(product);
    }

    // With the queue locked: waits at most idleWait for an event, the stop
    // or the abandon. The check and the wait are one step under the lock, so
    // an event queued just before the wait still wakes it.
    void waitForWork(std::unique_lock<BoundedLock>& lock) {
        wake.wait_for(lock, idleWait, [this] { return !queue.empty() || stop || abandon; });
    }
};

CUserLog& CUserLog::Instance() {
    static CUserLog reporter(
        [] { return std::unique_ptr<IWebLog, WebLogReleaser>(CreateExportObj()); }(),
        [] {
            ReporterSettings settings;
            settings.trackingId = weblog::trackingId();
            platform::FileVersion version;
            if (platform::ownFileVersion(version))
                settings.versionText = VersionText(version.major, version.minor, version.build);
            weblog::siteName(101, settings.siteName101);
            weblog::siteName(106, settings.siteName106);
            weblog::siteName(102, settings.siteName102);
            return settings;
        }());
    return reporter;
}

CUserLog::CUserLog() : core_(std::make_shared<Core>()) {
    core_->ended = true;
}

CUserLog::CUserLog(std::unique_ptr<IWebLog, WebLogReleaser> client, ReporterSettings settings,
                   std::chrono::milliseconds idleWait)
    : core_(std::make_shared<Core>()) {
    core_->settings = std::move(settings);
    core_->idleWait = idleWait;
    core_->client = std::move(client);
    worker_ = std::thread(runWorker, core_);
}

CUserLog::~CUserLog() {
    Stop();
}

void CUserLog::Stop() {
    if (!worker_.joinable())
        return;
    core_->raise(core_->stop);
    std::unique_lock<std::mutex> lock(core_->endLock);
    const bool ended =
        core_->endedSignal.wait_for(lock, kStopWait, [this] { return core_->ended.load(); });
    lock.unlock();
    if (!ended) {
        // The worker is inside a request or has more to send than time allows:
        // stop what is queued and cut the request short.
        core_->raise(core_->abandon);
        if (core_->client)
            core_->client->Cancel();
    }
    worker_.join();
    core_->client.reset();
}

void CUserLog::runWorker(std::shared_ptr<Core> core) {
    int result = -1;
    for (int call = 0; call < kInitUserCalls && result != 0 && !core->abandon; ++call)
        result = core->client ? core->client->InitUser(nullptr, nullptr) : -1;
    if (core->reporting)  // the user may have withdrawn consent while the machine was identified
        core->add({"DownloaderInfo00", "launchDownloader001", ""});

    while (!core->abandon) {
        std::unique_lock<BoundedLock> lock(core->queueLock, kLockWait);
        if (!lock.owns_lock())
            continue;
        if (core->queue.empty()) {
            if (core->stop)
                break;
            core->waitForWork(lock);
            continue;
        }
        const UsageEvent event = std::move(core->queue.front());
        core->queue.pop_front();
        lock.unlock();

        const std::string tail = core->tail();
        if (core->client) {
            // A failed hit is neither retried nor logged.
            core->client->SendEvent(core->settings.trackingId.c_str(), "Downloader",
                                    core->settings.versionText.c_str(), event.category.c_str(),
                                    event.action.c_str(), event.label.c_str(), tail.c_str());
        }
    }
    {
        std::lock_guard<std::mutex> lock(core->endLock);
        core->ended = true;
    }
    core->endedSignal.notify_all();
}

void CUserLog::SetContext(int siteId, const std::string& productName) {
    std::lock_guard<std::mutex> lock(core_->contextLock);
    core_->siteId = siteId;
    core_->productName = productName;
}

void CUserLog::AddEvent(const std::string& category, const std::string& action,
                        const std::string& label) {
    if (core_->reporting)
        core_->add(UsageEvent{category, action, label});
}

void CUserLog::SetReporting(bool enabled) {
    core_->reporting = enabled;
}

bool CUserLog::Reporting() const {
    return core_->reporting;
}

bool CUserLog::TakeOldest(UsageEvent& event) {
    std::unique_lock<BoundedLock> lock(core_->queueLock, kLockWait);
    if (!lock.owns_lock() || core_->queue.empty())
        return false;
    event = std::move(core_->queue.front());
    core_->queue.pop_front();
    return true;
}

std::vector<UsageEvent> CUserLog::QueuedEvents() {
    std::lock_guard<BoundedLock> lock(core_->queueLock);
    return std::vector<UsageEvent>(core_->queue.begin(), core_->queue.end());
}

int CUserLog::SiteId() const {
    std::lock_guard<std::mutex> lock(core_->contextLock);
    return core_->siteId;
}

std::string CUserLog::ProductName() const {
    std::lock_guard<std::mutex> lock(core_->contextLock);
    return core_->productName;
}

std::string CUserLog::CustomDimensionTail() const {
    return core_->tail();
}

std::string CUserLog::VersionText(int major, int minor, int build) {
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d", major, minor, build);
    return text;
}

bool CUserLog::WorkerEnded() const {
    return core_->ended;
}

BoundedLock& CUserLog::QueueLock() {
    return core_->queueLock;
}
