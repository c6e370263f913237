// The machine's service manager, as the installer needs it: to stop a
// running service of the product before the product is installed over.
//
// A connection is opened, a service is opened through it, then its status is
// read and it can be asked to stop. A Service must not outlive the connection
// that opened it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class ServiceState { Stopped, StartPending, StopPending, Running, Other };

struct ServiceStatus {
    ServiceState state = ServiceState::Other;
    // How long the service expects its current change to take; 0 when unknown.
    uint32_t waitHintMs = 0;
};

class Service {
  public:
    virtual ~Service() = default;
    // False when the status cannot be read.
    virtual bool queryStatus(ServiceStatus& status) = 0;
    // Asks the service to stop and returns without waiting for it. False when
    // the request is refused (for example for lack of rights).
    virtual bool requestStop() = 0;
};

class ServiceManagerConnection {
  public:
    virtual ~ServiceManagerConnection() = default;
    // The service `name`, or null when there is no such service.
    virtual std::unique_ptr<Service> openService(const std::string& name) = 0;
};

class ServiceManager {
  public:
    virtual ~ServiceManager() = default;
    // A connection to the manager, or null when it cannot be reached.
    virtual std::unique_ptr<ServiceManagerConnection> connect() = 0;
};

// The machine's manager (systemd over the system bus; a service "<name>" is
// the unit "<name>.service"). Lives for the whole process.
ServiceManager& serviceManager();

}  // namespace platform
