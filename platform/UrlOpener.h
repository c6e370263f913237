// Opening a web page in the user's browser.
#pragma once

#include <memory>
#include <string>

namespace platform {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Opens `url` when it is an http or https address; false otherwise or when
    // the opener cannot be started. The browser's own result is not known.
    virtual bool open(const std::string& url) = 0;
};

// True when `url` starts with "http://" or "https://" (scheme in any case)
// and holds no control characters or blanks.
bool isWebAddress(const std::string& url);

// The process's opener (xdg-open with the address as one argument).
UrlOpener& urlOpener();

// An opener that starts `program` (looked up in PATH when it has no "/")
// with the address as its only argument; the process's opener uses "xdg-open".
// The program is not waited for; it is reaped in the background when it ends.
std::unique_ptr<UrlOpener> makeUrlOpener(const std::string& program);

}  // namespace platform
