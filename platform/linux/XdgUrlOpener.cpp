// UrlOpener backend: the desktop's "open this address" program (xdg-open),
// started with the address as its one argument, never through a shell.
#include "platform/NoDestructor.h"
#include "platform/ProcessLauncher.h"
#include "platform/UrlOpener.h"

namespace platform {
namespace {

class XdgUrlOpener final : public UrlOpener {
  public:
    explicit XdgUrlOpener(std::string program) : program_(std::move(program)) {}

    bool open(const std::string& url) override {
        if (!isWebAddress(url))
            return false;
        int error = 0;
        // The handle is dropped at once: the opener is reaped when it ends.
        return processLauncher().start(program_, {url}, std::string(), error) != nullptr;
    }

  private:
    std::string program_;
};

}  // namespace

UrlOpener& urlOpener() {
    static NoDestructor<XdgUrlOpener> opener("xdg-open");
    return opener.get();
}

std::unique_ptr<UrlOpener> makeUrlOpener(const std::string& program) {
    return std::make_unique<XdgUrlOpener>(program);
}

}  // namespace platform
