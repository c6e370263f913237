// Where the window kit's own diagnostics go. The kit is a library below any
// application and does not use an application's log: it hands each line to
// a sink the application may set (the installer routes them into its run
// log). Without a sink, lines go to standard error.
#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace uikit {

enum class LogLevel { Info, Error };

// Receives one finished line (without a line end). Called on the thread that
// logs, which may be any thread.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Replaces the sink; an empty one restores standard error. Thread-safe. A
// line being handed over while the sink is replaced may still reach the old
// one, so a sink must stay callable for as long as the process logs.
void setLogSink(LogSink sink);

// Hands `line` to the sink.
void logLine(LogLevel level, const std::string& line);

// Gathers one line with << and hands it over when the statement ends:
//   logInfo() << " uikit: unknown " << what << ", ignored";
class LogLine {
  public:
    explicit LogLine(LogLevel level) : level_(level) {}
    ~LogLine() { logLine(level_, text_.str()); }
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template <typename T>
    LogLine& operator<<(const T& value) {
        text_ << value;
        return *this;
    }

  private:
    LogLevel level_;
    std::ostringstream text_;
};

// The usual spellings of a line: logInfo() << ...; logError() << ...;
inline LogLine logInfo() {
    return LogLine(LogLevel::Info);
}
inline LogLine logError() {
    return LogLine(LogLevel::Error);
}

}  // namespace uikit
