#include "uikit/KitLog.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace uikit {
namespace {

std::mutex g_sinkLock;
std::shared_ptr<const LogSink> g_sink;  // null: standard error

}  // namespace

void setLogSink(LogSink sink) {
    auto next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> guard(g_sinkLock);
    g_sink = std::move(next);
}

void logLine(LogLevel level, const std::string& line) {
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard<std::mutex> guard(g_sinkLock);
        sink = g_sink;
    }
    // Called outside the lock, so a sink may itself log or replace the sink.
    if (sink) {
        (*sink)(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "ERROR" : "INFO", line.c_str());
    std::fflush(stderr);
}

}  // namespace uikit
