/*
 * Serves files under a root folder and bends each response to the FaultPlan the request carries.
 * serveFile settles the plan first, with per-target counting in planFor. It answers redirects and
 * forced statuses without touching the disk. Otherwise it opens the file, resolves the byte range
 * and hands a shared Body to a content provider. sendChunk then streams that body with pread in
 * pieces of at most 64 KiB, applying the stall, cut and rate limit, and adds every byte sent to
 * the counter that /_stats reports.
 */
#include "tools/maker-server/StaticFileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr auto kKeepAlive = std::chrono::seconds(5);

// Everything the content provider needs. The provider captures it through a shared_ptr, so the
// descriptor stays open until the provider is dropped; the destructor then closes it. A cutAt of
// -1 means no cut.
struct Body {
    int fd = -1;
    int64_t fileOffset = 0;  // file position of body byte 0
    int64_t available = 0;   // body bytes the file can give
    int64_t cutAt = -1;      // close the connection after this many body bytes
    int stallSeconds = 0;
    std::shared_ptr<TokenBucket> bucket;
    std::shared_ptr<std::atomic<int64_t>> counter;
    ~Body() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Rejects paths not starting with '/' and any ".." segment in the middle or at the end, such as
// "/a/../b" or "/a/..". req.path is appended to the root, so reads stay under it.
bool safePath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.find("/../") == std::string::npos &&
           (path.size() < 3 || path.compare(path.size() - 3, 3, "/..") != 0);
}

// Parses "bytes=a-b" or "bytes=a-" into [first, last]; last -1 when open.
bool parseRange(const std::string& header, int64_t& first, int64_t& last) {
    const std::string prefix = "bytes=";
    auto dash = header.find('-');
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (header.compare(0, prefix.size(), prefix) != 0 || dash == std::string::npos)
        return false;
    std::string a = header.substr(prefix.size(), dash - prefix.size());
    std::string b = header.substr(dash + 1);
    // Only one range with an explicit start is accepted. "bytes=-500", "bytes=0-1,5-9" and
    // "bytes=9-3" all return false, and the caller then sends the whole file with 200.
    if (!digits(a) || (!b.empty() && !digits(b)))
        return false;
    first = std::stoll(a);
    last = b.empty() ? -1 : std::stoll(b);
    return last < 0 || last >= first;
}

// The request's target with its redirect count lowered by one.
std::string nextRedirectTarget(const std::string& target, int redirects) {
    std::string from = "redirect=" + std::to_string(redirects);
    std::string to = "redirect=" + std::to_string(redirects - 1);
    std::string result = target;
    // Only the first occurrence is rewritten, so "/f?redirect=3" becomes "/f?redirect=2"; a target
    // without it comes back unchanged.
    auto at = result.find(from);
    if (at != std::string::npos)
        result.replace(at, from.size(), to);
    return result;
}

// Waits in 50 ms steps so that a client leaving during the stall ends the wait early; false stops
// the body.
bool sleepWhileWritable(int seconds, httplib::DataSink& sink) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (!sink.is_writable())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Gets the offset of the next body byte; returning false aborts the response. The stall happens
// once, before the first byte.
bool sendChunk(Body& body, size_t offset, size_t length, httplib::DataSink& sink) {
    if (offset == 0 && body.stallSeconds > 0 && !sleepWhileWritable(body.stallSeconds, sink))
        return false;
    auto at = static_cast<int64_t>(offset);
    if (body.cutAt >= 0 && at >= body.cutAt)
        return false;
    if (at >= body.available)
        return false;  // announced more than the file has: cut short
    // With available 100000, cutAt 70000 and offset 65536, n is min(length, 65536, 34464) and then
    // 70000 - 65536 = 4464, so exactly 70000 bytes go out.
    int64_t n = std::min<int64_t>(
        {static_cast<int64_t>(length), static_cast<int64_t>(kChunk), body.available - at});
    if (body.cutAt >= 0)
        n = std::min(n, body.cutAt - at);
    // The throttle runs before the read, so its sleep delays the bytes themselves.
    if (body.bucket)
        body.bucket->take(static_cast<size_t>(n));
    char buffer[kChunk];
    ssize_t got = ::pread(body.fd, buffer, static_cast<size_t>(n), body.fileOffset + at);
    if (got <= 0)
        return false;
    if (!sink.write(buffer, static_cast<size_t>(got)))
        return false;
    *body.counter += got;
    return true;
}

}  // namespace

StaticFileService::StaticFileService(std::string root, FaultPlan defaults, unsigned seed)
    : root_(std::move(root)),
      defaults_(defaults),
      seed_(seed),
      bodyBytes_(std::make_shared<std::atomic<int64_t>>(0)),
      random_(seed) {}

void StaticFileService::registerOn(httplib::Server& server, const std::string& scheme) {
    // Registered ahead of the catch-all pattern, which would match this path too.
    server.Get("/_stats",
               [this](const httplib::Request&, httplib::Response& res) { serveStats(res); });
    server.Get(".*", [this, scheme](const httplib::Request& req, httplib::Response& res) {
        serveFile(req, res, scheme);
    });
}

void StaticFileService::serveStats(httplib::Response& res) {
    res.set_content("requests " + std::to_string(requests_.load()) + "\nbytes " +
                        std::to_string(bodyBytes_->load()) + "\n",
                    "text/plain");
}

FaultPlan StaticFileService::planFor(const httplib::Request& req) {
    FaultPlan plan = readFaultPlan(req, defaults_);
    // Without a request limit or a status share no count is needed, so this case skips the lock.
    if (plan.faultRequests < 0 && plan.shareStatus == 0)
        return plan;
    std::string key = req.method + " " + req.target;
    std::lock_guard<std::mutex> guard(lock_);
    // Counts per method and target, so GET and HEAD of one file are counted apart. With
    // faultRequests 2, the third GET of a target loses its data faults.
    int64_t seen = ++requestsByTarget_[key];
    if (plan.faultRequests >= 0 && seen > plan.faultRequests)
        return withoutDataFaults(plan);
    return withStatusShare(plan, seed_, key, seen);
}

int64_t StaticFileService::randomCut(int64_t max) {
    // The generator is shared across handler threads; the cut falls in [1, max].
    std::lock_guard<std::mutex> guard(lock_);
    return std::uniform_int_distribution<int64_t>(1, max)(random_);
}

void StaticFileService::serveFile(const httplib::Request& req, httplib::Response& res,
                                  const std::string& scheme) {
    ++requests_;
    // This handler decides ranges itself (faults need to bend them), so the
    // library must not apply the request's range a second time. The request
    // object is the server's own non-const one; only the handler sees it const.
    const_cast<httplib::Request&>(req).ranges.clear();
    FaultPlan plan = planFor(req);
    // An explicit location wins over the redirect count, which wins over a forced status, and none
    // of these open the file.
    if (!plan.location.empty()) {
        res.set_redirect(plan.location, 302);
        return;
    }
    if (plan.redirectLoop || plan.redirects > 0) {
        std::string target =
            plan.redirectLoop ? req.target : nextRedirectTarget(req.target, plan.redirects);
        res.set_redirect(scheme + "://" + req.get_header_value("Host") + target, 302);
        return;
    }
    if (plan.status != 0) {
        res.status = plan.status;
        if (!plan.retryAfter.empty())
            res.set_header("Retry-After", plan.retryAfter);
        res.set_content("status " + std::to_string(plan.status) + "\n", "text/plain");
        return;
    }
    std::string path = root_ + req.path;
    struct stat info {};
    auto body = std::make_shared<Body>();
    // Short-circuiting checks the path before stat and opens regular files only. The descriptor
    // goes into body, so it closes on every return.
    if (!safePath(req.path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (body->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    int64_t size = info.st_size;
    int64_t first = 0;
    int64_t last = size - 1;
    res.status = 200;
    if (req.has_header("Range") && !plan.ignoreRange) {
        int64_t wantLast = -1;
        if (parseRange(req.get_header_value("Range"), first, wantLast)) {
            // Also covers an empty file, where any parsed range gets 416.
            if (first >= size) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            // With size 1000, "bytes=100-" and rangeShift 50, first is 150 and last 999, giving
            // Content-Range bytes 150-999/1000 and 850 bytes available.
            first = std::min(first + plan.rangeShift, size - 1);
            last = wantLast < 0 ? size - 1 : std::min(wantLast, size - 1);
            // A shift past the requested end would leave last below first; this keeps at least one
            // byte.
            last = std::max(last, first);
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                std::to_string(last) + "/" + std::to_string(size));
        }
    }
    res.set_header("Accept-Ranges", "bytes");
    body->fileOffset = first;
    body->available = size == 0 ? 0 : last - first + 1;
    body->cutAt = plan.cutRandomMax > 0 ? randomCut(plan.cutRandomMax) : plan.cutAfter;
    body->stallSeconds = plan.stallSeconds;
    body->counter = bodyBytes_;
    if (plan.rate > 0)
        body->bucket = buckets_.bucketFor(req.remote_addr + ":" + std::to_string(req.remote_port),
                                          plan.rate, kKeepAlive + std::chrono::seconds(1));
    // announcedLength may exceed what the file gives, and then sendChunk fails at the end of the
    // available bytes and the response ends short.
    int64_t announced = plan.announcedLength >= 0 ? plan.announcedLength : body->available;
    // An empty body is answered without a provider; Body and its descriptor are released on
    // return.
    if (announced == 0) {
        res.set_content("", "application/octet-stream");
        return;
    }
    res.set_content_provider(static_cast<size_t>(announced), "application/octet-stream",
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sendChunk(*body, offset, length, sink);
                             });
}
