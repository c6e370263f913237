// Opening a web page in the user's browser.
#pragma once

#include <string>

namespace platform {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Opens `url` when it is an http or https address; false otherwise or when
    // the opener cannot be started. The browser's own result is not known.
    virtual bool open(const std::string& url) = 0;
};

// The process's opener (xdg-open with the address as one argument).
UrlOpener& urlOpener();

}  // namespace platform
