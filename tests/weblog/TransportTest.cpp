// The web-log client's transports: encodings, the GET request, the library log.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/weblog/WebLogServer.h"
#include "weblog/CurlPoster.h"
#include "weblog/FormEncode.h"
#include "weblog/HttpGet.h"

namespace {

TEST(FormEncodeTest, EncodesByteByByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a+b%26c"},
        {"Az09-_.~", "Az09-_.~"},
        {"100%/x?y=z#", "100%25%2Fx%3Fy%3Dz%23"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(weblog::FormEncode(text), encoded) << text;
    EXPECT_EQ(weblog::PercentEncode("a b&c+d"), "a%20b%26c%2Bd");
}

TEST(HttpGetTest, TheHeaderBlockIsFourLinesOf157Characters) {
    const std::string block = weblog::kRequestHeaderBlock;
    EXPECT_EQ(block.size(), 157u);
    EXPECT_EQ(block.substr(0, 13), "Accept: */*\r\n");
    EXPECT_NE(block.substr(block.size() - 2), "\r\n");
}

class ServedFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string body(20000, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 7 + i / 256);
        testing_support::MakerServerOptions options;
        options.root = files.path();
        ::mkdir((files / "downloads").c_str(), 0755);
        std::ofstream(files / "downloads/body.bin", std::ios::binary) << body;
        expected = body;
        server = std::make_unique<testing_support::MakerServerProcess>(options);
        ASSERT_TRUE(server->ready());
    }
    testing_support::TempFolder files;
    std::string expected;
    std::unique_ptr<testing_support::MakerServerProcess> server;
};

TEST_F(ServedFilesTest, GetKeepsExactlyTheBodyOfA200AndNothingOfOtherAnswers) {
    std::string answer = "stale";
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin"), answer), 0);
    EXPECT_EQ(answer, expected) << "20 000 bytes over several reads";

    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?redirect=2"), answer), 0);
    EXPECT_EQ(answer.size(), expected.size()) << "redirects are followed";

    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/missing.bin"), answer), -1);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?status=500"), answer), -1);
    EXPECT_EQ(answer, "");

    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?cut=5000"), answer), -1);
    EXPECT_EQ(answer, expected.substr(0, answer.size())) << "what arrived stays";

    EXPECT_EQ(weblog::httpGet("http://127.0.0.1:1/closed", answer), -1);
    EXPECT_EQ(weblog::httpGet("file:///etc/hostname", answer), -1) << "only http and https";
}

TEST(CurlPosterTest, TheCookieFileLivesInTheMachineStateFolder) {
    testing_support::TempFolder state;
    testing_support::ScopedEnv moved("COPPERLEAF_STATE_DIR", state.path());
    EXPECT_EQ(weblog::CurlPoster::cookieFilePath(), state / "cloud");
    weblog::CurlPoster poster;
    EXPECT_TRUE(poster.hasHandle());
    EXPECT_NE(poster.Post("http://127.0.0.1:1/collect", "", "v=1"), 0);
    EXPECT_EQ(poster.status(), 200) << "the status stays when no answer came";
}

}  // namespace
