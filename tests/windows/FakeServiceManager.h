// A service manager for tests: services by name with scripted behaviour, and
// a record of what was asked of them. The machine's own manager (systemd) is
// not something a test may stop services through.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ServiceManager.h"

namespace windows_testing {

class FakeServiceManager : public platform::ServiceManager {
  public:
    struct Script {
        platform::ServiceState state = platform::ServiceState::Running;
        bool statusReadable = true;
        bool stopAccepted = true;
        // Status reads after the stop request until it reports "stopped"; -1: never.
        int readsUntilStopped = 2;
        uint32_t waitHintMs = 0;
    };

    bool reachable = true;
    std::map<std::string, Script> services;
    // What was asked.
    std::vector<std::string> opened;
    int statusReads = 0;
    int stopRequests = 0;

    std::unique_ptr<platform::ServiceManagerConnection> connect() override {
        if (!reachable)
            return nullptr;
        return std::make_unique<Connection>(*this);
    }

  private:
    class Service : public platform::Service {
      public:
        Service(FakeServiceManager& manager, Script& script) : manager_(manager), script_(script) {}
        bool queryStatus(platform::ServiceStatus& status) override {
            ++manager_.statusReads;
            if (!script_.statusReadable)
                return false;
            if (stopping_ && script_.readsUntilStopped >= 0 && script_.readsUntilStopped-- == 0)
                script_.state = platform::ServiceState::Stopped;
            status.state = script_.state;
            status.waitHintMs = script_.waitHintMs;
            return true;
        }
        bool requestStop() override {
            ++manager_.stopRequests;
            if (!script_.stopAccepted)
                return false;
            stopping_ = true;
            script_.state = platform::ServiceState::StopPending;
            return true;
        }

      private:
        FakeServiceManager& manager_;
        Script& script_;
        bool stopping_ = false;
    };

    class Connection : public platform::ServiceManagerConnection {
      public:
        explicit Connection(FakeServiceManager& manager) : manager_(manager) {}
        std::unique_ptr<platform::Service> openService(const std::string& name) override {
            manager_.opened.push_back(name);
            auto it = manager_.services.find(name);
            if (it == manager_.services.end())
                return nullptr;
            return std::make_unique<Service>(manager_, it->second);
        }

      private:
        FakeServiceManager& manager_;
    };
};

}  // namespace windows_testing
