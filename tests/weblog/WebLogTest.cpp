// The web-log client's operations against maker-server's services on loopback.
#include "weblog/WebLog.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/weblog/WebLogServer.h"
#include "weblog/SystemInfo.h"

namespace {

// The threads of this process, from /proc/self/status.
int threadCount() {
    // Reads the "Threads:" line of the status file and returns -1 when there is none.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    }
    return -1;
}

using testing_support::ManualClock;
using testing_support::RecordedParams;
using testing_support::recordValue;
using testing_support::WebLogServer;

// Uppercase hex digits in groups of 8-4-4-4-12; regex_match requires the whole string to fit.
const std::regex kGuidForm("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Members are built in declaration order. The temporary folder comes first, the state-folder
// variable is set next, and then come the registry store, the clock and the server. Each test
// starts with no stored identity.
class WebLogTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.ready()); }

    // Every client made here shares the fixture's registry store and clock, so an identity written
    // by one client is seen by the next.
    std::unique_ptr<weblog::WebLog> client(const weblog::Endpoints& endpoints) {
        return std::make_unique<weblog::WebLog>(endpoints, *store, clock);
    }

    testing_support::TempFolder temp;
    testing_support::ScopedEnv state{"COPPERLEAF_STATE_DIR", temp / "state"};
    std::unique_ptr<platform::RegistryStore> store =
        platform::openFileRegistryStore(temp / "registry");
    ManualClock clock;
    WebLogServer server;
};

TEST_F(WebLogTest, TheSoftwareLogTextDecidesTheBaseAddress) {
    struct Case {
        std::vector<std::string> serverArgs;
        std::string softwareLogPath;  // on that server
        std::string expected;         // "<fallback>" for the fallback address
    };
    const Case cases[] = {
        {{"--softwarelog-text=http://127.0.0.1:1"},
         "/downloads/service/softwarelog.txt",
         "http://127.0.0.1:1"},
        // A line break is part of the address, untrimmed.
        {{"--softwarelog-text=http://127.0.0.1:1\n"},
         "/downloads/service/softwarelog.txt",
         "http://127.0.0.1:1\n"},
        {{"--softwarelog-text=no address here"},
         "/downloads/service/softwarelog.txt",
         "<fallback>"},
        {{"--softwarelog-text="}, "/downloads/service/softwarelog.txt", "<fallback>"},
        // Three failed GETs leave the base address as it was.
        {{}, "/fault/404/downloads/service/softwarelog.txt", "<fallback>"},
    };
    // A second server provides only the software log text, while the main server's "/fault/silent"
    // path serves as the log-server URL. A fallback to that URL is therefore easy to tell apart.
    for (const Case& c : cases) {
        WebLogServer logSite(c.serverArgs);
        ASSERT_TRUE(logSite.ready());
        weblog::Endpoints endpoints = server.endpoints();
        endpoints.softwareLogUrl = logSite.url(c.softwareLogPath);
        endpoints.logServerUrl = server.url("/fault/silent");
        auto webLog = client(endpoints);
        // Null output pointers mean the caller does not want the guid or user id back.
        webLog->InitUser(nullptr, nullptr);
        // The text becomes the base address as it stands, newline included, when it holds an
        // address. The "no address here" text, an empty text and a failed fetch all leave the
        // fallback.
        EXPECT_EQ(webLog->BaseAddress(),
                  c.expected == "<fallback>" ? endpoints.logServerUrl : c.expected)
            << c.serverArgs.size();
        // Only the 404 case counts requests: the client tries the software log three times before
        // giving up.
        if (c.softwareLogPath.find("/fault/404") == 0) {
            EXPECT_EQ(logSite.requests("/downloads/service/softwarelog.txt").size(), 3u);
        }
    }
}

TEST_F(WebLogTest, AFirstRunEnrolsTheMachineAndALaterClientReusesTheIdentity) {
    auto first = client(server.endpoints());
    const char* guid = nullptr;
    const char* userId = nullptr;
    // The store is empty, so this is a first run: the client enrols, and the server hands out user
    // id "100001".
    ASSERT_EQ(first->InitUser(&guid, &userId), 0);
    EXPECT_TRUE(std::regex_match(std::string(guid), kGuidForm)) << guid;
    EXPECT_STREQ(userId, "100001");
    EXPECT_EQ(first->BaseAddress(), server.url(""));

    std::string storedGuid, storedUserId;
    // The identity is written to the registry store, where a later client finds it.
    ASSERT_EQ(weblog::SystemInfo::ReadIdentity(*store, storedGuid, storedUserId), 0);
    EXPECT_EQ(storedGuid, guid);
    EXPECT_EQ(storedUserId, "100001");

    // Exactly one enrolment is made. It carries the machine's name and system, plus the location,
    // city and outside address from the default geolocation answer.
    const std::vector<RecordedParams> enrolments = server.requests("/AddUserInfo");
    ASSERT_EQ(enrolments.size(), 1u);
    const RecordedParams& enrolment = enrolments[0];
    EXPECT_EQ(recordValue(enrolment, "guid"), guid);
    EXPECT_EQ(recordValue(enrolment, "ComputerName"), weblog::SystemInfo::ComputerName());
    EXPECT_EQ(recordValue(enrolment, "SystemVersion"), weblog::SystemInfo::SystemName());
    EXPECT_EQ(recordValue(enrolment, "Location"), "Germany");
    EXPECT_EQ(recordValue(enrolment, "City"), "Berlin");
    EXPECT_EQ(recordValue(enrolment, "OutIP"), "203.0.113.7");
    EXPECT_EQ(server.requests("/geolocation/csv").size(), 1u) << "looked up once, then kept";

    // The second client reads the stored identity, confirms it with QueryUser and does not enrol
    // again.
    auto second = client(server.endpoints());
    ASSERT_EQ(second->InitUser(&guid, &userId), 0);
    EXPECT_EQ(second->Guid(), storedGuid);
    EXPECT_STREQ(userId, "100001");
    EXPECT_EQ(server.requests("/AddUserInfo").size(), 1u)
        << "the known machine is not enrolled again";
    // back() takes the second client's QueryUser, the latest request to that path.
    EXPECT_EQ(recordValue(server.requests("/QueryUser").back(), "guid"), storedGuid);
}

TEST_F(WebLogTest, AnEmptyQueryUserAnswerEnrolsAgainWithTheStoredGuid) {
    const std::string storedGuid = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    ASSERT_EQ(weblog::SystemInfo::WriteIdentity(*store, storedGuid, "old-id"), 0);
    auto webLog = client(server.endpoints());
    // The server's answer to QueryUser is empty, so the call returns -1 and the stored guid and
    // user id stay in the client.
    EXPECT_EQ(webLog->QueryUser(), -1);
    EXPECT_EQ(webLog->Guid(), storedGuid);
    EXPECT_EQ(webLog->UserId(), "old-id");

    // InitUser then enrols again. It reuses the stored guid and replaces "old-id" with the id the
    // server hands out.
    ASSERT_EQ(webLog->InitUser(nullptr, nullptr), 0);
    EXPECT_EQ(webLog->Guid(), storedGuid);
    EXPECT_EQ(webLog->UserId(), "100001");
    ASSERT_EQ(server.requests("/AddUserInfo").size(), 1u);
    EXPECT_EQ(recordValue(server.requests("/AddUserInfo")[0], "guid"), storedGuid);
}

TEST_F(WebLogTest, NoAnswerFromTheLogServerKeepsTheIdentityOrFailsAFirstRun) {
    // All endpoints answer 404 and the store is empty, so a first run fails and the guid output is
    // not written.
    auto firstRun = client(server.endpoints("/fault/404"));
    const char* guid = "untouched";
    EXPECT_EQ(firstRun->InitUser(&guid, nullptr), -1);
    EXPECT_STREQ(guid, "untouched");

    ASSERT_EQ(weblog::SystemInfo::WriteIdentity(*store, "G", "U"), 0);
    auto known = client(server.endpoints("/fault/404"));
    // With an identity stored, QueryUser reports the failed GETs as -2.
    EXPECT_EQ(known->QueryUser(), -2);
    EXPECT_EQ(known->InitUser(&guid, nullptr), 0);
    EXPECT_STREQ(guid, "") << "a new client keeps its empty identity";
}

TEST_F(WebLogTest, QueryDownloaderRefusesZeroIdsAndRetriesThreeTimes) {
    auto webLog = client(server.endpoints());
    const char* answer = nullptr;
    for (const auto& [software, language, site] :
         {std::tuple{0, 1033, 102}, std::tuple{57, 0, 102}, std::tuple{57, 1033, 0}})
        EXPECT_EQ(webLog->QueryDownloader(&answer, software, language, site), -1);
    EXPECT_TRUE(server.requests("/QueryDownloader").empty()) << "refused without a request";

    ASSERT_EQ(webLog->QueryDownloader(&answer, 57, 1033, 102), 0);
    EXPECT_NE(std::string(answer).find("<Software_name>Copperleaf Phone Salvage</Software_name>"),
              std::string::npos);
    const RecordedParams query = server.requests("/QueryDownloader").at(0);
    // Ids go out as eight zero-padded digits: 1033 becomes "00001033".
    EXPECT_EQ(recordValue(query, "LanguageId"), "00001033");
    EXPECT_EQ(recordValue(query, "SoftWareID"), "00000057");
    EXPECT_EQ(recordValue(query, "SiteID"), "00000102");

    auto failing = client(server.endpoints("/fault/404"));
    answer = nullptr;
    // After three failed GETs the call returns -1 and leaves the output pointer untouched.
    EXPECT_EQ(failing->QueryDownloader(&answer, 57, 1033, 102), -1);
    EXPECT_EQ(answer, nullptr);
    // The count covers both clients: one request from the successful call and three from the
    // failing one.
    EXPECT_EQ(server.requests("/QueryDownloader").size(), 4u) << "one success, three failed GETs";

    EXPECT_EQ(webLog->QueryTools(&answer, 6, 1033), 0);
    EXPECT_STREQ(answer, "<tools></tools>");
}

TEST_F(WebLogTest, OperationLogsCarryTheUseTimeOnceOperation10202WasLogged) {
    auto webLog = client(server.endpoints());
    // Logging needs a guid, so the call is refused before InitUser.
    EXPECT_EQ(webLog->AddUserLog(5, 1, "", 6, 1033, 102, "", "", 0, 0), -1) << "no guid yet";
    ASSERT_EQ(webLog->InitUser(nullptr, nullptr), 0);
    // A zero operation id or software id is refused.
    EXPECT_EQ(webLog->AddUserLog(0, 1, "", 6, 1033, 102, "", "", 0, 0), -1);
    EXPECT_EQ(webLog->AddUserLog(5, 1, "", 0, 1033, 102, "", "", 0, 0), -1);

    ASSERT_EQ(webLog->AddUserLog(5, 1, "done & dusted", 6, 1033, 102, "8.3", "a b@c.example", 7, 9),
              0);
    // The clock moves 125 400 ms between the first log and operation 10202.
    clock.now += 125400;
    ASSERT_EQ(webLog->AddUserLog(10202, 1, "", 6, 1033, 102, "", "", 0, 0), 0);
    ASSERT_EQ(webLog->AddUserLog(3, -1, "", 6, 1033, 102, "", "", 0, 0), 0);

    const std::vector<RecordedParams> logs = server.requests("/AddUserLog");
    ASSERT_EQ(logs.size(), 3u);
    // The server record shows the values decoded: the space in the e-mail address and the '&' in
    // the result text arrive intact. UseTime is empty because operation 10202 has not been logged
    // yet.
    const RecordedParams expectedFirst = {
        {"_path", "/AddUserLog"},      {"USER_ID", "100001"},
        {"OP_ID", "00000005"},         {"SoftWareID", "00000006"},
        {"RegEmail", "a b@c.example"}, {"UseTime", ""},
        {"Location", "Germany"},       {"City", "Berlin"},
        {"OutIP", "203.0.113.7"},      {"LanguageId", "00001033"},
        {"Result", "00000001"},        {"ResultData", "done & dusted"},
        {"SiteID", "00000102"},        {"CurVersion", "8.3"},
        {"ActivityID", "00000007"},    {"VersionID", "00000009"}};
    EXPECT_EQ(logs[0], expectedFirst);
    // "125" is the 125 400 ms the clock moved, in whole seconds. The 10202 log itself carries it,
    // and so does the later log, since the clock did not move again.
    EXPECT_EQ(recordValue(logs[1], "UseTime"), "125");
    EXPECT_EQ(recordValue(logs[2], "UseTime"), "125");
    // A negative result keeps eight characters, with its sign first: -1 becomes "-0000001".
    EXPECT_EQ(recordValue(logs[2], "Result"), "-0000001");
}

TEST_F(WebLogTest, ReportLogFormEncodesItsContent) {
    auto webLog = client(server.endpoints());
    // A zero software id is refused.
    EXPECT_EQ(webLog->ReportLog(0, "", "x", ""), -1);
    ASSERT_EQ(webLog->ReportLog(6, "me@example.org", "a b&c", "U1"), 0);
    const RecordedParams report = server.requests("/ReportLog").at(0);
    // The content is form-encoded on the way out and arrives decoded, '&' and space included.
    EXPECT_EQ(recordValue(report, "Content"), "a b&c");
    EXPECT_EQ(recordValue(report, "SoftWareID"), "00000006");
    EXPECT_EQ(recordValue(report, "UploadID"), "U1");
}

TEST_F(WebLogTest, SendEventResults) {
    struct Case {
        const char* prefix;  // fault of the collector
        const char* trackingId;
        const char* label;
        const char* extra;
        int expected;
    };
    // An empty tracking id or extra text gives -2 without posting. A 404 or a silent collector
    // gives -1, and an HTML answer gives -3.
    const Case cases[] = {
        {"", "UA-1-1", "", "&cd4=x", 0},  // an empty label is allowed
        {"", "", "l", "&cd4=x", -2},
        {"", "UA-1-1", "l", "", -2},  // no post without the extra text
        {"/fault/404", "UA-1-1", "l", "&cd4=x", -1},
        {"/fault/silent", "UA-1-1", "l", "&cd4=x", -1},
        {"/fault/html", "UA-1-1", "l", "&cd4=x", -3},
    };
    for (const Case& c : cases) {
        weblog::Endpoints endpoints = server.endpoints();
        // Only the collector URL changes between cases; the other endpoints stay on the plain
        // server.
        endpoints.collectorUrl = server.url(std::string(c.prefix) + "/collect");
        auto webLog = client(endpoints);
        EXPECT_EQ(webLog->SendEvent(c.trackingId, "Downloader", "1.0.0", "DownloaderInfo", "Act",
                                    c.label, c.extra),
                  c.expected)
            << c.prefix << " tid=" << c.trackingId << " extra=" << c.extra;
    }
    // The four cases that reach the network each post once, and the two -2 cases post nothing.
    EXPECT_EQ(server.requests("/collect").size(), 4u) << "the -2 cases post nothing";
}

TEST_F(WebLogTest, TheHitBodyKeepsItsOrderAndEveryValueArrivesIntact) {
    auto webLog = client(server.endpoints());
    // Every value holds '&', '=', '#', '%' or a space, characters that would break the body unless
    // each value is encoded separately.
    ASSERT_EQ(webLog->SendEvent("UA-77-1", "Down loader", "1.0.0", "Cat & co", "a=b#c",
                                "50% + more", "&cd4=Copperleaf%20Phone"),
              0);
    const std::vector<RecordedParams> hits = server.hits();
    ASSERT_EQ(hits.size(), 1u);
    // The expected record lists the fields in the order the body sends them. cid joins the machine
    // id and the adapter address with nothing between them.
    const RecordedParams expected = {{"v", "1"},
                                     {"tid", "UA-77-1"},
                                     {"cid", weblog::MachineId() + weblog::AdapterAddress()},
                                     {"t", "event"},
                                     {"ec", "Cat & co"},
                                     {"ea", "a=b#c"},
                                     {"el", "50% + more"},
                                     {"an", "Down loader"},
                                     {"av", "1.0.0"},
                                     {"cd4", "Copperleaf Phone"}};
    EXPECT_EQ(hits[0], expected);
}

TEST_F(WebLogTest, GeolocationAnswers) {
    struct Case {
        std::string text;
        int expected;
        std::string location, city, address;
        size_t gets;
    };
    // In the success line, field 1 (from 0) gives the location, field 5 the city rather than field
    // 4, and the last field the outside address. A "fail" answer is tried five times, while a
    // success with too few fields fails after one GET. Both leave the values empty.
    const Case cases[] = {
        {"success,Japan,JP,13,Tokyo,Chiyoda,100-0001,35.6,139.7,Asia/Tokyo,I,O,A,198.51.100.4", 0,
         "Japan", "Chiyoda", "198.51.100.4", 1},
        {"fail,private range,,,,,,,,,,,,", -1, "", "", "", 5},
        {"success,too,few,fields", -1, "", "", "", 1},
    };
    for (const Case& c : cases) {
        WebLogServer geo({"--geolocation-text=" + c.text});
        ASSERT_TRUE(geo.ready());
        auto webLog = client(geo.endpoints());
        EXPECT_EQ(webLog->QueryLocation(), c.expected) << c.text;
        EXPECT_EQ(webLog->Location(), c.location);
        EXPECT_EQ(webLog->City(), c.city);
        EXPECT_EQ(webLog->OutIp(), c.address);
        EXPECT_EQ(geo.requests("/geolocation/csv").size(), c.gets);
    }
    auto silent = client(server.endpoints("/fault/silent"));
    // A silent server sends an empty answer, which returns 0 and leaves the location empty.
    EXPECT_EQ(silent->QueryLocation(), 0) << "an empty answer changes nothing";
    EXPECT_EQ(silent->Location(), "");
}

TEST_F(WebLogTest, NSISLogIsReachableByNameAndLogsInTheBackground) {
    testing_support::ScopedEnv softwareLog("COPPERLEAF_SOFTWARE_LOG_URL",
                                           server.url("/downloads/service/softwarelog.txt"));
    testing_support::ScopedEnv geolocation("COPPERLEAF_GEOLOCATION_URL",
                                           server.url("/geolocation/csv"));
    using NsisLog = int (*)(int, int, int, int);
    // RTLD_DEFAULT searches every image loaded in the process, so this finds NSISLog by its
    // exported name, as an outside caller would.
    auto nsisLog = reinterpret_cast<NsisLog>(::dlsym(RTLD_DEFAULT, "NSISLog"));
    ASSERT_NE(nsisLog, nullptr);
    ASSERT_NE(::dlsym(RTLD_DEFAULT, "CreateExportObj"), nullptr);
    ASSERT_NE(::dlsym(RTLD_DEFAULT, "DestroyExportObj"), nullptr);

    const int threadsBefore = threadCount();
    // NSISLog returns 0 at once, and the request is made on a background thread, so the test waits
    // for the server's record.
    EXPECT_EQ(nsisLog(10202, 6, 1033, 102), 0);
    const auto logs = testing_support::waitForRecords(
        server.requestsFile(), [](const std::vector<RecordedParams>& records) {
            for (const RecordedParams& record : records) {
                if (recordValue(record, "_path") == "/AddUserLog")
                    return true;
            }
            return false;
        });
    const std::vector<RecordedParams> operationLogs = server.requests("/AddUserLog");
    ASSERT_EQ(operationLogs.size(), 1u);
    // The operation, result, site and activity ids go out as eight zero-padded digits; the
    // activity is 0 here.
    EXPECT_EQ(recordValue(operationLogs[0], "OP_ID"), "00010202");
    EXPECT_EQ(recordValue(operationLogs[0], "Result"), "00000001");
    EXPECT_EQ(recordValue(operationLogs[0], "SiteID"), "00000102");
    EXPECT_EQ(recordValue(operationLogs[0], "ActivityID"), "00000000");
    // The background thread reads the answer and releases its client after
    // the server has recorded the request: the test ends only after it, so
    // the environment and the folders it uses stay in place.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop polls every 10 ms and gives up after ten seconds.
    while (threadCount() > threadsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(threadsBefore, threadCount()) << "the background thread is still running";
}

}  // namespace
