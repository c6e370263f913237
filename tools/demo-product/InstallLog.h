// The demo installer's log: one time-stamped line per step. Lines written
// before a file is attached are kept and written when it is.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"

class InstallLog {
  public:
    // Attaches the log to `path` (created or emptied). False when it cannot be
    // opened; the lines are then kept in memory only.
    bool attach(const std::string& path);
    bool attached() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // "YYYY-MM-DD hh:mm:ss.mmm   <text>".
    void line(const std::string& text);
    // The text of the last line written; empty before the first.
    const std::string& lastText() const { return lastText_; }

  private:
    platform::UniqueFile file_;
    std::string path_;
    std::vector<std::string> pending_;
    std::string lastText_;
};
