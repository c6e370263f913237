// Tasks, the length probe and the task-info file, against maker-server.
#include "src/CDownloadTaskManager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"
#include "src/CLibcurlTool.h"

#include "platform/FileSystemCapacity.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ServedFileFixture.h"

using engine_test::readFile;
using engine_test::SleepRecordingClock;
using engine_test::writeRandomFile;

namespace {

// The fixture serves a random file of 3 MiB plus 5 bytes over plain http. url appends a query to
// "/f.bin", and the server reads that query to shape its answer (length, status, redirect and so
// on). The task-info file sits beside the output as "out.bin.xml".
class TaskManagerTest : public engine_test::ServedFileFixture {
  protected:
    TaskManagerTest() : ServedFileFixture(3 * 1048576 + 5, /*https=*/false) {}
    std::string url(const std::string& query) const { return server.httpUrl("/f.bin" + query); }
    std::string infoPath() const { return work / "out.bin.xml"; }
};

// A loopback server that answers each connection with one canned header
// text, for header forms maker-server never sends.
class CannedHeaderServer {
  public:
    // Binding to port 0 on loopback lets the system pick a free port, which getsockname reads back
    // into url_.
    explicit CannedHeaderServer(std::string answer)
        : answer_(std::move(answer)), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_.get(), 4);
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/f.bin";
        // The thread serves exactly one connection and then ends.
        thread_ = std::thread([this] { serveOne(); });
    }
    // shutdown makes a pending accept return, so join does not wait for a client that never
    // connected.
    ~CannedHeaderServer() {
        ::shutdown(listener_.get(), SHUT_RDWR);  // ends a wait in accept
        thread_.join();
    }
    const std::string& url() const { return url_; }

  private:
    void serveOne() {
        platform::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // Accept failed, for example because the listener was shut down, so there is nothing to
        // serve.
        if (!client)
            return;
        char request[4096];
        ::recv(client.get(), request, sizeof request, 0);  // one small HEAD request
        ::send(client.get(), answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }

    std::string answer_;
    platform::UniqueFd listener_;
    std::string url_;
    std::thread thread_;
};

// The expected StartPos and EndPos of one task.
struct TaskRange {
    int64_t start;
    int64_t end;
};

}  // namespace

// A larger unit is used only once the count is above 1024 of the smaller one: 1024 stays "1024B"
// but 1025 is "1K1B". formatSize cuts to two decimals without rounding and drops trailing zeros.
// So 1073741823 bytes, which is 1023.999… M, shows as "1023.99M", and 1536 shows as "1.5K". Zero
// bytes give empty parts and "0.00B".
TEST(FormatSizeTest, WholeUnitsAndShortText) {
    struct Case {
        int64_t bytes;
        const char* parts;
        const char* text;
    };
    const Case cases[] = {
        {0, "", "0.00B"},
        {500, "500B", "500B"},
        {1024, "1024B", "1024B"},
        {1025, "1K1B", "1K"},
        {1536, "1K512B", "1.5K"},
        {1048576, "1024K", "1024K"},
        {1048577, "1M1B", "1M"},
        {5767268, "5M512K100B", "5.5M"},
        {1073741823, "1023M1023K1023B", "1023.99M"},
        {1342177280, "1G256M", "1.25G"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDownloadTaskManager::formatSizeParts(c.bytes), c.parts) << c.bytes;
        EXPECT_EQ(CDownloadTaskManager::formatSize(c.bytes), c.text) << c.bytes;
    }
}

// Each task is 1 MiB, and the remainder joins the last task, so there are length / 1048576 tasks,
// with at least one. A task that is not last ends 1048575 bytes after its start, while the last
// task's EndPos is the length itself. For example, 3145727 bytes give two tasks, not a third of
// 1048575 bytes.
TEST_F(TaskManagerTest, CutsTheLengthIntoMebibyteTasks) {
    struct Case {
        int64_t length;
        std::vector<TaskRange> tasks;
    };
    const Case cases[] = {
        {1, {{0, 1}}},
        {1048575, {{0, 1048575}}},
        {2097152, {{0, 1048575}, {1048576, 2097152}}},
        {3145727, {{0, 1048575}, {1048576, 3145727}}},
    };
    for (const Case& c : cases) {
        CDownloadTaskManager tasks(url("?length=" + std::to_string(c.length)), work / "out.bin",
                                   infoPath());
        ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess) << c.length;
        EXPECT_EQ(tasks.ContentLength, c.length);
        ASSERT_EQ(tasks.tasks().size(), c.tasks.size()) << c.length;
        EXPECT_EQ(tasks.TasksCount, static_cast<int32_t>(c.tasks.size()));
        for (size_t i = 0; i < c.tasks.size(); ++i) {
            const DownloadTask& t = *tasks.tasks()[i];
            EXPECT_EQ(t.TaskId, static_cast<int32_t>(i + 1));
            EXPECT_EQ(t.StartPos, c.tasks[i].start) << c.length;
            EXPECT_EQ(t.EndPos, c.tasks[i].end) << c.length;
            // A fresh task has fetched nothing: DownloadedPos sits at StartPos and the status is
            // new.
            EXPECT_EQ(t.DownloadedPos, t.StartPos);
            EXPECT_EQ(t.TaskStatus, kTaskNew);
        }
    }
}

TEST_F(TaskManagerTest, NoLengthGivesNoTasks) {
    // A zero length, an error status and a redirect loop each end without a length. Each logs the
    // same error line once.
    for (const char* query : {"?length=0", "?status=404", "?loop=1"}) {
        CDownloadTaskManager tasks(url(query), work / "out.bin", infoPath());
        EXPECT_EQ(tasks.generateDownloadTask(false), ecNoContentLength) << query;
        EXPECT_TRUE(tasks.tasks().empty());
    }
    EXPECT_EQ(log.count(" [Error]: Get ContentLength Fail"), 3u);
}

TEST_F(TaskManagerTest, FollowsRedirectsToTheFinalAddress) {
    CDownloadTaskManager tasks(url("?redirect=2&length=123"), work / "out.bin", infoPath());
    EXPECT_EQ(tasks.getContentLength(), 123);
    // remoteUrl becomes the address the last redirect reached. The server counts "redirect" down
    // on each hop.
    EXPECT_EQ(tasks.remoteUrl, url("?redirect=0&length=123"));
    EXPECT_NE(log.text().find(" Get Contentlength = 123"), std::string::npos);
}

TEST_F(TaskManagerTest, HandsOutTheLastWaitingTaskFirst) {
    // The default length gives three tasks.
    CDownloadTaskManager tasks(url(""), work / "out.bin", infoPath());
    ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
    DownloadTask* first = tasks.getTask();
    ASSERT_NE(first, nullptr);
    // getTask hands out from the end of the waiting tasks, so task 3 comes first and is marked
    // dispatched.
    EXPECT_EQ(first->TaskId, 3);
    EXPECT_EQ(first->TaskStatus, kTaskDispatched);
    first->TaskStatus = kTaskTried;
    DownloadTask* second = tasks.getTask();
    second->TaskStatus = kTaskFinished;
    // Only the tried task is requeued. The finished one stays out.
    tasks.requeueTasks();  // the tried task goes back and is handed out next
    EXPECT_EQ(tasks.getTask(), first);
    EXPECT_TRUE(tasks.hasUnfinishedTask());
    EXPECT_FALSE(tasks.allTasksFinished());
    // A null task is not added, and the call returns 0.
    EXPECT_EQ(tasks.addWaitingTask(nullptr), 0);
}

TEST_F(TaskManagerTest, TaskInfoFileRoundTripsInItsExactForm) {
    CDownloadTaskManager tasks(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
    // DownloadedPos is one past the last byte fetched, so a complete task that is not last sits at
    // EndPos + 1.
    tasks.tasks()[0]->DownloadedPos = 1048576;  // complete
    tasks.tasks()[0]->TaskStatus = kTaskFinished;
    tasks.tasks()[1]->DownloadedPos = 2000000;
    tasks.tasks()[1]->RequestTimes = 4;
    tasks.addDownloadTime(1500);
    ASSERT_TRUE(tasks.saveTaskInfo());

    const std::string remote = url("?length=3145727");
    const std::string local = work / "out.bin";
    // The exact layout: four-space indents, "&" in the address written as "&amp;", and the fields
    // in this order.
    const std::string expected =
        "<TaskInfo>\n    <TasksCount>2</TasksCount>\n    <ContentLength>3145727</ContentLength>\n"
        "    <DownloadTime>1500</DownloadTime>\n    <Task>\n        <StartPos>0</StartPos>\n"
        "        <EndPos>1048575</EndPos>\n        <DownloadedPos>1048576</DownloadedPos>\n"
        "        <RemotePath>" +
        platform::replaceAll(remote, "&", "&amp;") + "</RemotePath>\n        <LocalPath>" + local +
        "</LocalPath>\n        <TaskStatus>1</TaskStatus>\n        <TaskId>1</TaskId>\n"
        "        <RequestTimes>0</RequestTimes>\n    </Task>\n";
    // Only the head of the file, up to the end of the first task, is compared.
    EXPECT_EQ(readFile(infoPath()).substr(0, expected.size()), expected);

    CDownloadTaskManager again(remote, local, infoPath());
    // readTaskInfo only loads the file. checkTaskInfo probes the server's length and compares both
    // the length and the tiling.
    again.readTaskInfo();
    EXPECT_EQ(again.checkTaskInfo(), ecSuccess);
    ASSERT_EQ(again.tasks().size(), 2u);
    EXPECT_EQ(again.DownloadTime, 1500);
    EXPECT_EQ(again.tasks()[0]->TaskStatus, kTaskFinished);
    EXPECT_TRUE(again.tasks()[0]->complete());
    EXPECT_EQ(again.tasks()[1]->DownloadedPos, 2000000);
    // The attempt count does not carry over into a new run.
    EXPECT_EQ(again.tasks()[1]->RequestTimes, 0);  // attempts count per run
    EXPECT_EQ(again.tasks()[1]->RemotePath, remote);
    EXPECT_EQ(again.downloadedBytes(), tasks.downloadedBytes());
}

TEST_F(TaskManagerTest, CheckRejectsChangedLengthAndMisalignedTasks) {
    CDownloadTaskManager tasks(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
    ASSERT_TRUE(tasks.saveTaskInfo());
    std::string good = readFile(infoPath());

    struct Case {
        std::string probeUrl;
        std::string fileText;
        int expected;
    };
    // The cases are the unchanged file, a server length that grew, a second task shifted by one
    // byte, and text that is not XML.
    const Case cases[] = {
        {url("?length=3145727"), good, ecSuccess},
        {url("?length=4194304"), good, ecLengthChanged},
        {url("?length=3145727"),
         platform::replaceAll(good, "<StartPos>1048576</StartPos>", "<StartPos>1048577</StartPos>"),
         ecTasksMismatch},
        {url("?length=3145727"), "not xml at all", ecTasksMismatch},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::replaceFileAtomically(infoPath(), c.fileText));
        CDownloadTaskManager loaded(c.probeUrl, work / "out.bin", infoPath());
        loaded.readTaskInfo();
        if (c.fileText == "not xml at all")
            loaded.ContentLength = 3145727;  // only the tiling can fail
        // An unreadable file is reported as a tiling mismatch, not as a changed length.
        EXPECT_EQ(loaded.checkTaskInfo(), c.expected) << c.probeUrl;
    }
}

// Found by fuzzing: task-info files whose ranges pass a naive tiling check
// (a last task ending before it starts, with a length of 0, so the first task
// lies past the end), or whose positions overflow the sums (the largest 64-bit
// length with a task ending there, a task ending past any length).
TEST_F(TaskManagerTest, ImpossibleRangesBreakTheTiling) {
    const char* const files[] = {
        "<TaskInfo><TasksCount>2</TasksCount><ContentLength>0</ContentLength>"
        "<Task><StartPos>0</StartPos><EndPos>1048575</EndPos><TaskId>1</TaskId></Task>"
        "<Task><StartPos>1048576</StartPos><EndPos>0</EndPos><TaskId>2</TaskId></Task>"
        "</TaskInfo>",
        "<TaskInfo><TasksCount>1</TasksCount><ContentLength>9223372036854775807</ContentLength>"
        "<Task><StartPos>0</StartPos><EndPos>9223372036854775807</EndPos><TaskId>1</TaskId>"
        "</Task></TaskInfo>",
        // A first task whose end is past any length (its one-past-the-end overflowed).
        "<TaskInfo><TasksCount>2</TasksCount><ContentLength>1048580</ContentLength>"
        "<Task><StartPos>0</StartPos><EndPos>99999999999999999999999</EndPos>"
        "<DownloadedPos>5</DownloadedPos><TaskId>1</TaskId></Task>"
        "<Task><StartPos>1048576</StartPos><EndPos>1048580</EndPos><TaskId>2</TaskId></Task>"
        "</TaskInfo>",
    };
    // Each file must still parse into tasks, so the refusal comes from checkTaskRanges and not
    // from the reader.
    for (const char* text : files) {
        ASSERT_TRUE(platform::replaceFileAtomically(infoPath(), text));
        CDownloadTaskManager loaded(url(""), work / "out.bin", infoPath());
        loaded.readTaskInfo();
        ASSERT_FALSE(loaded.tasks().empty()) << text;
        EXPECT_EQ(loaded.checkTaskRanges(), ecTasksMismatch) << text;
    }
}

// Progress was saved for 5 MiB, but the server now gives 6 MiB. loadDownloadTask logs the error,
// drops the file and builds six fresh tasks, so the progress in task 3 is lost.
TEST_F(TaskManagerTest, ChangedLengthDropsTheFileAndStartsOver) {
    CDownloadTaskManager old(url("?length=5242880"), work / "out.bin", infoPath());
    ASSERT_EQ(old.generateDownloadTask(false), ecSuccess);
    old.tasks()[2]->DownloadedPos = old.tasks()[2]->StartPos + 100;
    ASSERT_TRUE(old.saveTaskInfo());

    CDownloadTaskManager now(url("?length=6291456"), work / "out.bin", infoPath());
    EXPECT_EQ(now.loadDownloadTask(false), ecSuccess);
    EXPECT_EQ(log.count(" taskinfo file error"), 1u);
    ASSERT_EQ(now.tasks().size(), 6u);
    EXPECT_EQ(now.tasks()[2]->DownloadedPos, now.tasks()[2]->StartPos);
}

// A file written with the old rule (a complete non-last task has
// DownloadedPos == EndPos) cannot tell "complete" from "one byte short":
// such a task fetches its last byte again instead of leaving a hole.
TEST_F(TaskManagerTest, OldFormatTasksNeverHideAMissingByte) {
    CDownloadTaskManager tasks(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
    ASSERT_TRUE(tasks.saveTaskInfo());
    std::string text = readFile(infoPath());
    // Rewrites both tasks in the old form. The first task's DownloadedPos is set to its EndPos and
    // the last task's to the length, both are marked finished, and each gets 7 attempts.
    text = platform::replaceAll(text, "<DownloadedPos>0</DownloadedPos>",
                                "<DownloadedPos>1048575</DownloadedPos>");
    text = platform::replaceAll(text, "<DownloadedPos>1048576</DownloadedPos>",
                                "<DownloadedPos>3145727</DownloadedPos>");
    text = platform::replaceAll(text, "<TaskStatus>0</TaskStatus>", "<TaskStatus>1</TaskStatus>");
    text = platform::replaceAll(text, "<RequestTimes>0</RequestTimes>",
                                "<RequestTimes>7</RequestTimes>");
    ASSERT_TRUE(platform::replaceFileAtomically(infoPath(), text));

    CDownloadTaskManager loaded(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(loaded.loadDownloadTask(false), ecSuccess);
    const DownloadTask& first = *loaded.tasks()[0];
    const DownloadTask& last = *loaded.tasks()[1];
    EXPECT_FALSE(first.complete());
    // The task is reset to new, and its position keeps the bytes already fetched.
    EXPECT_EQ(first.TaskStatus, kTaskNew);  // waits for its last byte
    EXPECT_EQ(first.DownloadedPos, 1048575);
    EXPECT_TRUE(last.complete());  // the last task's EndPos is the length: no doubt
    EXPECT_EQ(last.TaskStatus, kTaskFinished);
    // Attempt counts read from the file are reset on load.
    EXPECT_EQ(first.RequestTimes + last.RequestTimes, 0);
    EXPECT_TRUE(loaded.hasWaitingTask());
}

// A position outside a task's range resets it to StartPos. Here 5000000 is past the first task's
// end, and 7 is before the second task's start at 1048576.
TEST_F(TaskManagerTest, PositionsOutsideTheRangeRestartTheTask) {
    CDownloadTaskManager tasks(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
    tasks.tasks()[0]->DownloadedPos = 5000000;
    tasks.tasks()[1]->DownloadedPos = 7;
    ASSERT_TRUE(tasks.saveTaskInfo());
    CDownloadTaskManager loaded(url("?length=3145727"), work / "out.bin", infoPath());
    ASSERT_EQ(loaded.loadDownloadTask(false), ecSuccess);
    EXPECT_EQ(loaded.tasks()[0]->DownloadedPos, 0);
    EXPECT_EQ(loaded.tasks()[1]->DownloadedPos, 1048576);
}

TEST_F(TaskManagerTest, RedirectsResolveRelativeTargetsAndStayOnHttp) {
    // The percent-encoded location is the relative "/f.bin?length=77". It is resolved against the
    // request's address.
    CDownloadTaskManager relative(url("?location=%2Ff.bin%3Flength%3D77"), work / "out.bin",
                                  infoPath());
    EXPECT_EQ(relative.getContentLength(), 77);
    EXPECT_EQ(relative.remoteUrl, url("?length=77"));

    const std::string elsewhere = url("?location=file%3A%2F%2F%2Fetc%2Fhostname");
    CDownloadTaskManager file(elsewhere, work / "out.bin", infoPath());
    // A redirect to a file: address is not followed. The probe gives no length and leaves
    // remoteUrl as it was.
    EXPECT_EQ(file.getContentLength(), 0);
    EXPECT_EQ(file.remoteUrl, elsewhere);
}

// A server that accepts the connection and never answers: the length probe
// gives up after its whole-request time-out (60 s, shortened here).
TEST_F(TaskManagerTest, SilentServerCannotHangTheProbe) {
    // The socket listens but nothing ever accepts. The system still completes the connection into
    // the backlog, so the probe connects and waits for an answer that never comes.
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::string silent = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/f.bin";

    // A 1 s whole-request time-out is set here. It is restored before any assertion that could end
    // the test early, so later tests get the normal value.
    CLibcurlTool::setRequestTimeoutForTests(1);
    SleepRecordingClock clock;
    CDownloadTaskManager tasks(silent, work / "out.bin", infoPath(), clock);
    errorcode result = tasks.generateDownloadTask(false);
    CLibcurlTool::setRequestTimeoutForTests(CLibcurlTool::kRequestTimeoutSeconds);
    EXPECT_EQ(result, ecNoContentLength);
    // A time-out may pass: asked three times, then given up.
    EXPECT_EQ(log.count(" Curl Time out"), 3u);
    // The pauses between the three attempts are recorded by the clock, not slept.
    EXPECT_EQ(clock.sleeps(), (std::vector<uint32_t>{1000, 2000}));
}

// A failure that may pass (5xx, 429) is asked again, at most three times in
// all, 1 s then 2 s apart or after the server's Retry-After; anything else is
// final at once. Each failed attempt logs its own line.
TEST_F(TaskManagerTest, LengthProbeRetriesPassingFailures) {
    struct Case {
        std::string query;
        int64_t length;  // what the probe gives
        int64_t requests;
        std::vector<uint32_t> sleeps;
        std::vector<std::string> lines;  // failed-attempt lines, in order
    };
    const int64_t size = 3 * 1048576 + 5;
    // "faults=N" makes the status apply only to the first N requests. After that the file is
    // served, which is why those cases end with the full size.
    const Case cases[] = {
        {"?status=503&faults=1",
         size,
         2,
         {1000},
         {" Header request attempt 1/3 failed: status 503, again in 1000 ms"}},
        {"?status=503",
         0,
         3,
         {1000, 2000},
         {" Header request attempt 1/3 failed: status 503, again in 1000 ms",
          " Header request attempt 2/3 failed: status 503, again in 2000 ms",
          " Header request attempt 3/3 failed: status 503, giving up"}},
        {"?status=429&faults=2",
         size,
         3,
         {1000, 2000},
         {" Header request attempt 1/3 failed: status 429, again in 1000 ms",
          " Header request attempt 2/3 failed: status 429, again in 2000 ms"}},
        {"?status=404", 0, 1, {}, {" Header request attempt 1/3 failed: status 404, final"}},
        {"?status=503&retryafter=2&faults=1",
         size,
         2,
         {2000},
         {" Header request attempt 1/3 failed: status 503, again in 2000 ms"}},
        {"?status=503&retryafter=11&faults=1",
         size,
         2,
         {1000},  // too long: the usual pause
         {" Header request attempt 1/3 failed: status 503, again in 1000 ms"}},
        {"?length=0", 0, 1, {}, {}},  // no length is an answer, not a failure
    };
    for (const Case& c : cases) {
        SleepRecordingClock clock;
        // requestsSeen counts every request the server has had, so the difference belongs to this
        // case alone.
        int64_t before = requestsSeen();
        // Only log text written after this point belongs to this case.
        size_t logBefore = log.text().size();
        CDownloadTaskManager tasks(url(c.query), work / "out.bin", infoPath(), clock);
        EXPECT_EQ(tasks.getContentLength(), c.length) << c.query;
        EXPECT_EQ(requestsSeen() - before, c.requests) << c.query;
        EXPECT_EQ(clock.sleeps(), c.sleeps) << c.query;
        std::string text = log.text().substr(logBefore);
        size_t at = 0;
        // The lines must appear in order, so each search resumes where the previous one matched.
        for (const std::string& line : c.lines) {
            at = text.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.query << ": " << line << "\n" << text;
        }
        size_t attemptLines = 0;
        for (size_t i = text.find(" Header request attempt "); i != std::string::npos;
             i = text.find(" Header request attempt ", i + 1))
            ++attemptLines;
        // Counting every attempt line shows no unexpected attempt line was written.
        EXPECT_EQ(attemptLines, c.lines.size()) << c.query;
    }
}

// A length above the ceiling is refused like no length at all: 16 times the
// configured size when known, never more than the output's file system holds.
TEST_F(TaskManagerTest, AnnouncedLengthAboveTheCeilingIsRefused) {
    const int64_t expected = 1048576;
    const int64_t capacity = platform::fileSystemCapacity(work.path());
    ASSERT_GT(capacity, 0);
    struct Case {
        int64_t announced;
        int64_t expectedSize;  // 0: unknown
        errorcode result;
    };
    // With a configured size the ceiling is 16 times it, and exactly 16 times still passes. With
    // no size, the output's file-system capacity bounds the length, so capacity + 1 is refused.
    const Case cases[] = {
        {INT64_MAX, 0, ecNoContentLength},    {INT64_MAX, expected, ecNoContentLength},
        {capacity + 1, 0, ecNoContentLength}, {16 * expected + 1, expected, ecNoContentLength},
        {16 * expected, expected, ecSuccess}, {3 * 1048576 + 5, 0, ecSuccess},
    };
    for (const Case& c : cases) {
        CDownloadTaskManager tasks(url("?length=" + std::to_string(c.announced)), work / "out.bin",
                                   infoPath());
        tasks.setExpectedFileSize(c.expectedSize);
        EXPECT_EQ(tasks.generateDownloadTask(false), c.result) << c.announced;
        if (c.result == ecSuccess) {
            EXPECT_EQ(tasks.ContentLength, c.announced);
            // 16 MiB gives 16 tasks, and 3 MiB plus 5 bytes gives 3.
            EXPECT_EQ(tasks.tasks().back()->TaskId, c.announced / 1048576);
        } else {
            EXPECT_TRUE(tasks.tasks().empty()) << c.announced;
            EXPECT_NE(log.text().find(" [Error]: Content length " + std::to_string(c.announced) +
                                      " is above the ceiling "),
                      std::string::npos)
                << c.announced;
        }
    }
    // Each of the four refusals also logs the general length failure.
    EXPECT_EQ(log.count(" [Error]: Get ContentLength Fail"), 4u);
}

// Fresh tasks start from byte 0, so whatever lies beyond the new length is a
// stale tail: it is cut. A shorter file is left to grow as bytes arrive.
TEST_F(TaskManagerTest, FreshTasksCutALongerOutputFile) {
    const int64_t length = 3 * 1048576 + 5;
    struct Case {
        int64_t before;  // -1: no file
        int64_t after;
    };
    const Case cases[] = {
        {length + 4096, length}, {length + 1, length}, {length, length}, {1000, 1000}, {-1, -1}};
    const std::string output = work / "out.bin";
    for (const Case& c : cases) {
        std::remove(output.c_str());
        if (c.before >= 0)
            writeRandomFile(output, c.before, 9);
        CDownloadTaskManager tasks(url(""), output, infoPath());
        ASSERT_EQ(tasks.generateDownloadTask(false), ecSuccess);
        EXPECT_EQ(platform::fileExists(output) ? static_cast<int64_t>(readFile(output).size()) : -1,
                  c.after)
            << c.before;
    }
}

// The length comes from Content-Range (after its "/") when the answer has
// one, else from Content-Length; header names in any letter case.
TEST_F(TaskManagerTest, LengthFromContentRangeOrContentLength) {
    // The Content-Range total wins over Content-Length, giving 12345 and not 1. Spaces around a
    // value are trimmed. A total with no number, a non-numeric length, or neither header all give
    // 0.
    const struct {
        const char* headers;
        int64_t length;
    } cases[] = {
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/12345\r\n"
         "Content-Length: 1\r\nServer: canned\r\n",
         12345},
        {"HTTP/1.1 206 Partial Content\r\ncontent-range: bytes 0-99/777\r\n", 777},
        {"HTTP/1.1 200 OK\r\ncontent-length: 4096\r\n", 4096},
        {"HTTP/1.1 200 OK\r\nContent-Length:   88 \r\n", 88},
        {"HTTP/1.1 200 OK\r\nContent-Range: bytes */\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: many\r\n", 0},
        {"HTTP/1.1 200 OK\r\nServer: canned\r\n", 0},
    };
    for (const auto& c : cases) {
        // "Connection: close" and the blank line end the header block the canned server sends.
        CannedHeaderServer canned(std::string(c.headers) + "Connection: close\r\n\r\n");
        CDownloadTaskManager tasks(canned.url(), work / "out.bin", infoPath());
        EXPECT_EQ(tasks.getContentLength(), c.length) << c.headers;
    }
}
