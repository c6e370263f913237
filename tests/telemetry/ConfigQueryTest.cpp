// The configuration query: GetDownloaderInfo against maker-server, the trace
// file, and loadFromXml's reading and checking of the answer. Only an answer
// that came over verified https all the way is used.

#include <gtest/gtest.h>

#include "src/CConfigure.h"
#include "tests/TextFile.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/weblog/WebLogServer.h"

namespace {

using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::readLines;

using testing_support::ScopedEnv;
using testing_support::TempFolder;

// The run-log line counted for refused answers: one is expected per query, so three for each
// refused case.
constexpr const char* kPlainRefusal =
    " Configure answer refused: it did not come over verified https";

// Runs the start-up loading order's query part: up to three queries.
int queryUpToThreeTimes(CConfigure& config) {
    // Stops as soon as loadState is kLoaded. A return of 1 therefore means the first answer was
    // used, and 3 means no query succeeded. Each query pairs GetDownloaderInfo with loadFromXml,
    // which reads the answer that call left behind.
    int queries = 0;
    while (queries < 3 && config.loadState != CConfigure::kLoaded) {
        config.GetDownloaderInfo();
        config.loadFromXml();
        ++queries;
    }
    return queries;
}

class ConfigQueryTest : public ::testing::Test {
  protected:
    ConfigQueryTest() {
        // Written before any server starts, because startServer hands this file to every server.
        // The Sha256 is 64 upper-case A's so the load test can see it lowered. Its Language_id,
        // 2052, differs from the 1033 given to the constructor.
        std::ofstream(answerFile) << "<Downloader><Software_id>9</Software_id>"
                                     "<Software_name>Copperleaf Phone Salvage</Software_name>"
                                     "<Software_version>9.0.1.0</Software_version>"
                                     "<Download_url>http://127.0.0.1:1/dl/setup.exe</Download_url>"
                                     "<Sha256>"
                                  << std::string(64, 'A')
                                  << "</Sha256><Language_id>2052</Language_id></Downloader>";
    }

    // maker-server answering the description above over HTTP and HTTPS, its
    // certificate from the test authority this process trusts.
    std::unique_ptr<MakerServerProcess> startServer(const std::vector<std::string>& more = {}) {
        MakerServerOptions options;
        options.root = temp / "served";
        options.https = true;
        // Every server, the extra ones included, serves the same description from answerFile. The
        // optional extra arguments can add a host, a request log or a fault.
        options.extraArgs = {"--downloader-xml=" + answerFile};
        options.extraArgs.insert(options.extraArgs.end(), more.begin(), more.end());
        std::filesystem::create_directories(options.root);
        return std::make_unique<MakerServerProcess>(options);
    }

    // temp has to stay the first member. The members after it use its path while they are built,
    // and members are built in declaration order.
    TempFolder temp;
    ScopedEnv tmpdir{"TMPDIR", temp.path()};
    ScopedEnv state{"COPPERLEAF_STATE_DIR", temp / "state"};
    ScopedEnv ca{"COPPERLEAF_CA_FILE", MakerServerProcess::caFile()};
    // The trace sits directly in the folder TMPDIR points to, so each test reads only its own
    // trace.
    std::string tracePath = temp / CConfigure::kQueryTraceName;
    std::string answerFile = temp / "answer.xml";
};

TEST_F(ConfigQueryTest, TheServersDescriptionIsLoadedAtTheFirstQuery) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // The log-server variable is set before the CConfigure is built. This plain https address is a
    // route whose answer counts as verified.
    ScopedEnv logServer("COPPERLEAF_LOG_SERVER_URL", server->httpsUrl(""));

    // The arguments act as downloader id, language id and site id across these tests. 57 stays
    // Downloader_id, 1033 stays Language_id, and a third argument of 0 stops every request.
    CConfigure config(57, 1033, 102);
    EXPECT_EQ(queryUpToThreeTimes(config), 1);
    EXPECT_TRUE(config.answerVerified);
    EXPECT_EQ(config.loadSource, CConfigure::kFromServer);
    EXPECT_EQ(config.Sha256, std::string(64, 'a')) << "kept in lower case";
    EXPECT_EQ(config.Software_id, 9);
    EXPECT_EQ(config.Software_version, "9.0.1.0");
    EXPECT_EQ(config.Language_id, 1033) << "never taken from the server";
    EXPECT_EQ(config.downloadUrls, std::vector<std::string>{"http://127.0.0.1:1/dl/setup.exe"});
    // One pair of trace lines per query. The number after the dashes is the request's result: 0
    // here, and -1 when no server answers.
    EXPECT_EQ(readLines(tracePath),
              (std::vector<std::string>{"===before GetDownloaderInfo",
                                        "GetDownloaderInfo from server -- 0"}));
}

// Whoever is on the path of a plain request could answer with their own
// program and its digest: such answers, and https answers that passed through
// plain http on the way, are refused at every attempt, so the embedded
// configuration serves. A certificate for another host gets no answer at all.
TEST_F(ConfigQueryTest, OnlyAnswersOverVerifiedHttpsAllTheWayAreUsed) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // The same maker-server, listening on another loopback address: its
    // certificate names 127.0.0.1 and localhost only.
    const std::string elsewhereRequests = temp / "elsewhere-requests.json";
    // This server logs its requests to a file of its own, so the end of the test can show that
    // none got past the certificate check.
    auto elsewhere = startServer({"--host", "127.0.0.2", "--requests=" + elsewhereRequests});
    ASSERT_TRUE(elsewhere->ready());
    // A plain hop in the middle: its server sends every service request back
    // to the first server's https port.
    auto bounce = startServer({"--service-fault=to-https-" + std::to_string(server->httpsPort())});
    ASSERT_TRUE(bounce->ready());
    struct Case {
        std::string name;
        std::string logServer;
        bool used;
        const char* logLine;  // expected in the run log; null: none
    };
    const Case cases[] = {
        {"https", server->httpsUrl(""), true, nullptr},
        {"https redirected over https",
         server->httpsUrl("/fault/to-https-" + std::to_string(server->httpsPort())), true, nullptr},
        {"plain http", server->httpUrl(""), false, kPlainRefusal},
        {"https redirected through http",
         server->httpsUrl("/fault/to-http-" + std::to_string(server->httpPort())), false,
         kPlainRefusal},
        {"https through http back to https",
         server->httpsUrl("/fault/to-http-" + std::to_string(bounce->httpPort())), false,
         kPlainRefusal},
        {"a certificate for another host",
         "https://127.0.0.2:" + std::to_string(elsewhere->httpsPort()), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own run log, so the refusal count covers only this case's three
        // queries.
        engine_test::LogCapture log(temp / (c.name + ".log"));
        ScopedEnv logServer("COPPERLEAF_LOG_SERVER_URL", c.logServer);
        CConfigure config(57, 1033, 102);
        // A used answer loads at the first query, so only one query runs. A refused one leaves
        // loadState kNotLoaded after all three queries, with no name and no download addresses.
        EXPECT_EQ(queryUpToThreeTimes(config), c.used ? 1 : 3);
        EXPECT_EQ(config.loadState, c.used ? CConfigure::kLoaded : CConfigure::kNotLoaded);
        EXPECT_EQ(config.Software_name, c.used ? "Copperleaf Phone Salvage" : "");
        EXPECT_TRUE(c.used || config.downloadUrls.empty());
        // Each plain hop yields one refusal line per query. The wrong-certificate case gets no
        // answer to refuse, so it logs none, just like the used cases.
        if (c.logLine)
            EXPECT_EQ(log.count(c.logLine), 3u);
        else
            EXPECT_EQ(log.count(" Configure answer refused: "), 0u);
    }
    EXPECT_TRUE(readLines(elsewhereRequests).empty())
        << "no query reached the server with the wrong certificate";
}

TEST_F(ConfigQueryTest, WithoutAnAnswerThreeQueriesAreTracedAndNothingIsLoaded) {
    // Loopback port 1 is expected to have no listener, so every query ends without an answer.
    ScopedEnv logServer("COPPERLEAF_LOG_SERVER_URL", "http://127.0.0.1:1");
    // The trace is appended to: the line from an earlier run must still come first, followed by
    // three pairs.
    std::ofstream(tracePath) << "earlier run\n";
    CConfigure config(57, 1033, 102);
    EXPECT_EQ(queryUpToThreeTimes(config), 3);
    EXPECT_EQ(config.loadState, CConfigure::kNotLoaded);
    // After three failed queries, no answer text is held.
    EXPECT_EQ(config.answerXml, nullptr);
    std::vector<std::string> expected = {"earlier run"};
    for (int i = 0; i < 3; ++i) {
        expected.push_back("===before GetDownloaderInfo");
        expected.push_back("GetDownloaderInfo from server -- -1");
    }
    EXPECT_EQ(readLines(tracePath), expected);
}

TEST_F(ConfigQueryTest, ASiteIdOfZeroIsRefusedWithoutARequest) {
    testing_support::WebLogServer server;
    ASSERT_TRUE(server.ready());
    ScopedEnv logServer("COPPERLEAF_LOG_SERVER_URL", server.url(""));
    // Site id 0: all three queries run, yet none of them sends a request.
    CConfigure config(57, 1033, 0);
    EXPECT_EQ(queryUpToThreeTimes(config), 3);
    EXPECT_EQ(config.loadState, CConfigure::kNotLoaded);
    EXPECT_TRUE(server.requests("/QueryDownloader").empty());
}

struct XmlCase {
    const char* name;
    const char* answer;  // null: no answer
    int expected;
};

// Wraps children in the top-level Downloader element the loader reads.
std::string body(const std::string& children) {
    return "<Downloader>" + children + "</Downloader>";
}

// The smallest answer these tests treat as usable: a plain name and an https download address.
// Several cases add one bad element to it, showing that a single bad field refuses the whole
// answer.
const std::string kUsable =
    "<Software_name>Copperleaf Phone Salvage</Software_name>"
    "<Download_url>https://dl.example/files/setup.exe</Download_url>";

TEST(LoadFromXmlTest, AnswersThatCannotBeReadOrUsedAreRefusedAndChangeNothing) {
    const std::string cases[][2] = {
        {"no answer", ""},
        {"not XML", "Service moved"},
        {"no top-level element", "<?xml version=\"1.0\"?>"},
        {"no children", body("")},
        {"only Download_url and Md5",
         body("<Download_url>https://dl.example/setup.exe</Download_url><Md5>abc</Md5>")},
        {"a name with a slash", body("<Software_name>../../etc</Software_name><Download_url>https:/"
                                     "/d/s.exe</Download_url>")},
        {"a name of two dots",
         body("<Software_name>..</Software_name><Download_url>https://d/s.exe</Download_url>")},
        {"a version with a backslash",
         body(kUsable + "<Software_version>1\\..\\x</Software_version>")},
        {"a process name with a slash", body(kUsable + "<Process_name>bin/sh</Process_name>")},
        {"no file name in Download_url",
         body("<Software_name>P</Software_name><Download_url>https://d/files/</Download_url>")},
        {"a file name of two dots",
         body("<Software_name>P</Software_name><Download_url>https://d/files/..</Download_url>")},
        {"an ftp download",
         body("<Software_name>P</Software_name><Download_url>ftp://d/s.exe</Download_url>")},
        {"a file address",
         body(kUsable + "<Extra_download_url>file:///etc/shadow</Extra_download_url>")},
        {"a script address", body(kUsable + "<Cnet_download_url>javascript:x</Cnet_download_url>")},
        {"a Sha256 of 63 digits", body(kUsable + "<Sha256>" + std::string(63, 'a') + "</Sha256>")},
        {"a Sha256 that is not hexadecimal",
         body(kUsable + "<Sha256>" + std::string(63, 'a') + "g</Sha256>")},
        {"a Sha256 with blanks", body(kUsable + "<Sha256> " + std::string(64, 'a') + "</Sha256>")},
    };
    for (const auto& [name, answer] : cases) {
        CConfigure config(57, 1033, 102);
        // Set beforehand to show that a refused answer changes nothing, not even a field the
        // answer never mentions.
        config.Md5_extra = "before";
        // Only the "no answer" case leaves answerXml null. Every other case points at its text.
        config.answerXml =
            answer.empty() && std::string(name) == "no answer" ? nullptr : answer.c_str();
        // Marked verified, so the refusal can come only from the content.
        config.answerVerified = true;
        EXPECT_EQ(config.loadFromXml(), 0) << name;
        EXPECT_EQ(config.loadState, CConfigure::kNotLoaded) << name;
        EXPECT_EQ(config.loadSource, CConfigure::kFromNothing) << name;
        EXPECT_EQ(config.Md5_extra, "before") << name;
        EXPECT_EQ(config.Software_name, "") << name;
        EXPECT_TRUE(config.downloadUrls.empty()) << name;
    }
}

TEST(LoadFromXmlTest, UsableAnswersAreReadElementByElement) {
    {
        const std::string answer = body(kUsable + "<Md5>0123456789abcdef0123456789abcdef</Md5>");
        CConfigure config(57, 1033, 102);
        config.answerXml = answer.c_str();
        config.answerVerified = true;
        ASSERT_EQ(config.loadFromXml(), 1);
        EXPECT_EQ(config.loadState, CConfigure::kLoaded);
        EXPECT_EQ(config.loadSource, CConfigure::kFromServer);
        EXPECT_EQ(config.Md5, "0123456789abcdef0123456789abcdef");
        // The answer has no Software_id, so the value from construction, 0, remains.
        EXPECT_EQ(config.Software_id, 0);
        EXPECT_EQ(config.Downloader_id, 57) << "kept from construction";
        EXPECT_EQ(config.downloadUrls.size(), 1u);
    }
    {
        // Traced through: "six" holds no number, so Software_id keeps 4. " 101x" yields 101.
        // 5000000000 exceeds 32 bits and is kept whole. Language_id 2052 is ignored. The second
        // Download_url replaces kUsable's, and the list holds it plus the upper-case HTTP extra.
        // The empty and unknown elements are skipped.
        const std::string answer = body(
            kUsable +
            "<Software_id>six</Software_id><Site_id> 101x</Site_id><Filesize>5000000000</Filesize>"
            "<Download_url>http://mirror.example/later.exe</Download_url>"
            "<Extra_download_url>HTTP://second.example/s.exe</Extra_download_url>"
            "<Install_url/><Unknown>1</Unknown><Language_id>2052</Language_id>");
        CConfigure config(57, 1033, 102);
        config.Software_id = 4;
        config.answerXml = answer.c_str();
        config.answerVerified = true;
        ASSERT_EQ(config.loadFromXml(), 1);
        EXPECT_EQ(config.Software_id, 4) << "no number leaves the field unchanged";
        EXPECT_EQ(config.Site_id, 101);
        EXPECT_EQ(config.Filesize, 5000000000LL);
        EXPECT_EQ(config.Language_id, 1033);
        EXPECT_EQ(config.Download_url, "http://mirror.example/later.exe") << "the later one wins";
        EXPECT_EQ(config.downloadUrls, (std::vector<std::string>{"http://mirror.example/later.exe",
                                                                 "HTTP://second.example/s.exe"}));
    }
}

TEST(LoadFromXmlTest, AUsableAnswerThatWasNotVerifiedIsRefused) {
    // The same content as the first usable answer. Only answerVerified differs, so it alone causes
    // the refusal.
    const std::string answer = body(kUsable + "<Md5>0123456789abcdef0123456789abcdef</Md5>");
    CConfigure config(57, 1033, 102);
    config.answerXml = answer.c_str();
    config.answerVerified = false;
    EXPECT_EQ(config.loadFromXml(), 0);
    EXPECT_EQ(config.loadState, CConfigure::kNotLoaded);
    EXPECT_EQ(config.Download_url, "");
    EXPECT_EQ(config.Md5, "");
}

}  // namespace
