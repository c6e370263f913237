// The set-up most engine tests share: one file of random bytes, "f.bin", in
// a folder that maker-server serves on loopback, and a work folder where the
// run log is captured ("run.log").
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"

namespace engine_test {

class ServedFileFixture : public ::testing::Test {
  protected:
    // "f.bin" holds `length` bytes drawn from `seed`; with `https` the server
    // listens for HTTPS (test certificate) as well.
    ServedFileFixture(int64_t length, bool https, uint32_t seed = 7)
        : server{testing_support::MakerServerOptions{files.path(), https, {}}},
          length_(length),
          seed_(seed) {}

    // Writes "f.bin", then fails the test unless the server is ready.
    void SetUp() override {
        writeRandomFile(files / "f.bin", length_, seed_);
        ASSERT_TRUE(server.ready());
    }

    // How many file requests the server has answered so far.
    int64_t requestsSeen() const {
        int64_t requests = 0, bytes = 0;
        EXPECT_TRUE(server.stats(requests, bytes));
        return requests;
    }

    testing_support::TempFolder files;  // served by `server`
    testing_support::TempFolder work;
    testing_support::MakerServerProcess server;
    LogCapture log{work / "run.log"};

  private:
    int64_t length_;
    uint32_t seed_;
};

}  // namespace engine_test
