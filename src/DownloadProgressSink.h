// Receives download progress from the download driver. The main window
// implements it; the engine knows only this interface.
#pragma once

#include <atomic>
#include <cstdint>

class DownloadProgressSink {
  public:
    virtual ~DownloadProgressSink() = default;
    // Called on the driver's thread each time the downloaded byte count
    // changes. Implementations hand the value to their own thread and return.
    virtual void OnDownloadProgress(int64_t bytesDone, int64_t bytesTotal) = 0;
};

namespace download_progress_detail {
inline std::atomic<DownloadProgressSink*> currentSink{nullptr};
}

// The process-wide sink the driver reports to (null: progress is dropped).
// The sink must stay alive while a download runs.
inline void setDownloadProgressSink(DownloadProgressSink* sink) {
    download_progress_detail::currentSink = sink;
}

inline DownloadProgressSink* downloadProgressSink() {
    return download_progress_detail::currentSink.load();
}
