// The main window's construction, set-up and path helpers.
#include "src/Common/InstallUIMainWnd.h"

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "src/CConfigure.h"
#include "src/Common/CSlideAnimation.h"
#include "src/support/CUserLog.h"

InstallUIMainWnd::InstallUIMainWnd(uikit::Host& host, const uikit::SkinSource& skin,
                                   MainWndServices services)
    : Window(host), skin_(skin), services_(std::move(services)) {}

InstallUIMainWnd::~InstallUIMainWnd() = default;

CUserLog& InstallUIMainWnd::userLog() const {
    return services_.userLog ? *services_.userLog : CUserLog::Instance();
}

platform::Clock& InstallUIMainWnd::clock() const {
    return services_.clock ? *services_.clock : platform::systemClock();
}

platform::RegistryStore& InstallUIMainWnd::registry() const {
    return services_.registry ? *services_.registry : platform::registryStore();
}

int InstallUIMainWnd::Create() { return 0; }
void InstallUIMainWnd::initWindow() { InitWindow(); }
void InstallUIMainWnd::InitWindow() {}
std::string InstallUIMainWnd::GetInstallPath() const { return {}; }
bool InstallUIMainWnd::GetTempProductDir(std::string&, std::string&, std::string&) { return false; }
int InstallUIMainWnd::GetSlideMetric(int) const { return 0; }
void InstallUIMainWnd::PaintSlideOptions(cairo_t*) {}
int InstallUIMainWnd::GetSoftwareId() const { return 0; }
bool InstallUIMainWnd::labelText(const std::string&, std::string&) const { return false; }
void InstallUIMainWnd::onPainted(cairo_t*, const uikit::Rect&) {}
