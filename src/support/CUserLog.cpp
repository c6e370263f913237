#include "src/support/CUserLog.h"

CUserLog& CUserLog::Instance() {
    static CUserLog reporter;
    return reporter;
}

void CUserLog::SetContext(int siteId, const std::string& productName) {
    std::lock_guard<std::mutex> lock(contextLock_);
    siteId_ = siteId;
    productName_ = productName;
}

void CUserLog::AddEvent(const std::string& category, const std::string& action,
                        const std::string& label) {
    UsageEvent event{category, action, label};
    std::unique_lock<std::timed_mutex> lock(queueLock_, kLockWait);
    if (!lock.owns_lock())
        return;
    queue_.push_back(std::move(event));
}

bool CUserLog::TakeOldest(UsageEvent& event) {
    std::unique_lock<std::timed_mutex> lock(queueLock_, kLockWait);
    if (!lock.owns_lock() || queue_.empty())
        return false;
    event = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

std::vector<UsageEvent> CUserLog::QueuedEvents() {
    std::lock_guard<std::timed_mutex> lock(queueLock_);
    return std::vector<UsageEvent>(queue_.begin(), queue_.end());
}

int CUserLog::SiteId() const {
    std::lock_guard<std::mutex> lock(contextLock_);
    return siteId_;
}

std::string CUserLog::ProductName() const {
    std::lock_guard<std::mutex> lock(contextLock_);
    return productName_;
}
