// A build made with COPPERLEAF_ALLOW_PLAIN_CONFIG (this test's own build of
// the configuration record) takes a plain-http answer, and says so in the
// run log; every other build refuses it (tests/telemetry/ConfigQueryTest.cpp).
#include <gtest/gtest.h>

#include "src/CConfigure.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/weblog/WebLogServer.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

TEST(PlainAnswerTest, ALocalTestingBuildTakesAPlainAnswer) {
    ASSERT_TRUE(CConfigure::kPlainAnswersAccepted);
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path());
    ScopedEnv state("COPPERLEAF_STATE_DIR", temp / "state");
    testing_support::WebLogServer server;
    ASSERT_TRUE(server.ready());
    ScopedEnv logServer("COPPERLEAF_LOG_SERVER_URL", server.url(""));
    engine_test::LogCapture log(temp / "run.log");

    CConfigure config(57, 1033, 102);
    config.GetDownloaderInfo();
    EXPECT_FALSE(config.answerVerified);
    EXPECT_EQ(config.loadFromXml(), 1);
    EXPECT_EQ(config.loadSource, CConfigure::kFromServer);
    EXPECT_EQ(config.Software_name, "Copperleaf Phone Salvage");
    EXPECT_EQ(log.count(" Configure answer refused: "), 0u);
    EXPECT_EQ(log.count(" [Warning]: configure answer taken without verified https"), 1u);
}

}  // namespace
