/*
 * Checks the service-manager client over D-Bus. With the system bus address pointed at a socket
 * that does not exist, connect() yields null. On a host running systemd with a reachable bus, an
 * unknown unit name cannot be opened.
 */
#include "platform/ServiceManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/TempFolder.h"

namespace {

TEST(ServiceManagerTest, NoSystemBusMeansNoConnection) {
    testing_support::TempFolder temp;
    testing_support::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + temp / "no-bus");
    EXPECT_EQ(platform::serviceManager().connect(), nullptr);
}

TEST(ServiceManagerTest, AnUnknownUnitCannotBeOpened) {
    if (access("/run/systemd/system", F_OK) != 0)
        GTEST_SKIP() << "systemd is not running on this machine";
    auto connection = platform::serviceManager().connect();
    if (!connection)
        GTEST_SKIP() << "the system bus is not reachable";
    EXPECT_EQ(connection->openService("copperleaf-no-such-service-" + std::to_string(getpid())),
              nullptr);
}

}  // namespace
