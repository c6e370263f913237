// Services as systemd units, over the system bus with sd-bus: the service
// "<name>" is the unit "<name>.service". Opening a service finds the loaded
// unit (GetUnit), its status is the unit's ActiveState, and a stop is a
// StopUnit job in "replace" mode.
#include <systemd/sd-bus.h>

#include <cstdlib>

#include "platform/NoDestructor.h"
#include "platform/ServiceManager.h"

namespace platform {
namespace {

// The bus name, manager object path and interfaces that every call below addresses.
const char kDestination[] = "org.freedesktop.systemd1";
const char kManagerPath[] = "/org/freedesktop/systemd1";
const char kManagerInterface[] = "org.freedesktop.systemd1.Manager";
const char kUnitInterface[] = "org.freedesktop.systemd1.Unit";

// The deleter for the shared bus: it flushes pending messages, then closes the bus and drops the
// reference. Because the bus is shared, the connection and every service keep it open until the
// last of them is gone.
struct BusReleaser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusPtr = std::shared_ptr<sd_bus>;

// Unreferences a reply message once its holder goes out of scope.
struct MessageReleaser {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using MessagePtr = std::unique_ptr<sd_bus_message, MessageReleaser>;

// An sd_bus_error released on every path.
struct BusError {
    // Starting from SD_BUS_ERROR_NULL lets the destructor free the error whether or not a call
    // filled it in.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&error); }
};

// Strings returned by sd-bus are allocated with malloc, so they are released with free.
struct FreeReleaser {
    void operator()(char* p) const { std::free(p); }
};

// Maps a unit's ActiveState onto service states. "reloading" counts as running and "failed" counts
// as stopped. Any other value gives Other.
ServiceState stateFromActiveState(const std::string& active) {
    if (active == "active" || active == "reloading")
        return ServiceState::Running;
    if (active == "inactive" || active == "failed")
        return ServiceState::Stopped;
    if (active == "activating")
        return ServiceState::StartPending;
    if (active == "deactivating")
        return ServiceState::StopPending;
    return ServiceState::Other;
}

class SystemdService : public Service {
  public:
    SystemdService(BusPtr bus, std::string unit, std::string path)
        : bus_(std::move(bus)), unit_(std::move(unit)), path_(std::move(path)) {}

    bool queryStatus(ServiceStatus& status) override {
        BusError error;
        char* raw = nullptr;
        const int r = sd_bus_get_property_string(bus_.get(), kDestination, path_.c_str(),
                                                 kUnitInterface, "ActiveState", &error.error, &raw);
        // The string is wrapped before the result is checked, so it is freed on the failure path
        // as well.
        std::unique_ptr<char, FreeReleaser> active(raw);
        if (r < 0 || !active)
            return false;
        status.state = stateFromActiveState(active.get());
        status.waitHintMs = 0;  // systemd gives no estimate
        return true;
    }

    // Queues a StopUnit job in "replace" mode and returns true once systemd accepts the job. The
    // unit may still be deactivating, so callers poll queryStatus until it reports Stopped.
    bool requestStop() override {
        BusError error;
        sd_bus_message* raw = nullptr;
        const int r = sd_bus_call_method(bus_.get(), kDestination, kManagerPath, kManagerInterface,
                                         "StopUnit", &error.error, &raw, "ss", unit_.c_str(),
                                         "replace");
        MessagePtr reply(raw);
        return r >= 0;
    }

  private:
    BusPtr bus_;
    std::string unit_;
    std::string path_;
};

class SystemdConnection : public ServiceManagerConnection {
  public:
    explicit SystemdConnection(BusPtr bus) : bus_(std::move(bus)) {}

    // GetUnit only finds units that are already loaded, so a unit that is not loaded gives
    // nullptr. The object path in the reply is copied into a string when the service is built,
    // before the reply is released.
    std::unique_ptr<Service> openService(const std::string& name) override {
        const std::string unit = name + ".service";
        BusError error;
        sd_bus_message* raw = nullptr;
        const int r = sd_bus_call_method(bus_.get(), kDestination, kManagerPath, kManagerInterface,
                                         "GetUnit", &error.error, &raw, "s", unit.c_str());
        MessagePtr reply(raw);
        const char* path = nullptr;
        if (r < 0 || sd_bus_message_read(reply.get(), "o", &path) < 0 || path == nullptr)
            return nullptr;
        return std::make_unique<SystemdService>(bus_, unit, path);
    }

  private:
    BusPtr bus_;
};

class SystemdServiceManager : public ServiceManager {
  public:
    // Opens the system bus and reads the manager's Version property. This confirms that systemd
    // answers on the bus; the version text itself is only freed.
    std::unique_ptr<ServiceManagerConnection> connect() override {
        sd_bus* raw = nullptr;
        if (sd_bus_open_system(&raw) < 0)
            return nullptr;
        BusPtr bus(raw, BusReleaser());
        // The bus alone is not the manager: make sure systemd answers on it.
        BusError error;
        char* version = nullptr;
        const int r = sd_bus_get_property_string(bus.get(), kDestination, kManagerPath,
                                                 kManagerInterface, "Version", &error.error,
                                                 &version);
        std::unique_ptr<char, FreeReleaser> versionText(version);
        if (r < 0)
            return nullptr;
        return std::make_unique<SystemdConnection>(std::move(bus));
    }
};

}  // namespace

// One manager for the whole process, created on first use and never destroyed.
ServiceManager& serviceManager() {
    static NoDestructor<SystemdServiceManager> manager;
    return manager.get();
}

}  // namespace platform
