// The transfer tool against maker-server: where range bytes land, error
// messages, text requests, TLS trust.
#include "src/CLibcurlTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/UniqueFd.h"
#include "src/DownloadTask.h"
#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ServedFileFixture.h"
#include "tests/fixtures/MakerServerProcess.h"

using engine_test::readFile;
using testing_support::MakerServerProcess;
using testing_support::ScopedEnv;

namespace {

constexpr int64_t kMiB = 1048576;
// The last range starts at 2 MiB, so it holds 1 MiB + 5 = 1048581 bytes. This is the figure logged
// in LastTaskRunsToTheEndOfTheFile.
constexpr int64_t kFileSize = 3 * kMiB + 5;

class TransferTest : public engine_test::ServedFileFixture {
  protected:
    // The served file has kFileSize random bytes. HTTPS is switched on so the trust test can ask
    // for httpsUrl as well as httpUrl.
    TransferTest() : ServedFileFixture(kFileSize, /*https=*/true) {}
    void SetUp() override {
        ServedFileFixture::SetUp();
        // Every case compares regions of out.bin with this copy of the served bytes.
        source = readFile(files / "f.bin");
    }

    // Runs one range download of the task into a zero-filled output file.
    CURLcode download(const std::string& url, DownloadTask& task) {
        std::string out = work / "out.bin";
        {
            // The output is truncated and filled with zeros before every attempt. Any non-zero
            // byte therefore comes from this attempt, and the zero check in
            // BytesOnlyLandAtTheirOwnPosition can spot writes past the counted bytes.
            std::ofstream zero(out, std::ios::binary | std::ios::trunc);
            zero << std::string(static_cast<size_t>(kFileSize), '\0');
        }
        // The file is opened without O_TRUNC, so the zeros written above stay in place around the
        // task's range.
        platform::UniqueFd fd(::open(out.c_str(), O_WRONLY | O_CLOEXEC));
        CLibcurlTool tool;
        // The start handed over is the task's DownloadedPos, not StartPos, so a resumed task asks
        // only for the bytes it still lacks.
        return tool.httpDownloadContent(url, task.DownloadedPos, task.EndPos, task, fd.get(),
                                        writeLock);
    }

    std::string region(int64_t start, int64_t length) {
        return readFile(work / "out.bin")
            .substr(static_cast<size_t>(start), static_cast<size_t>(length));
    }

    // The same mutex is passed to every httpDownloadContent call in the fixture, alongside the
    // output descriptor.
    std::mutex writeLock;
    std::string source;
};

// DownloadedPos starts at StartPos, meaning nothing is downloaded yet; cases that resume move it
// on afterwards.
void makeTask(DownloadTask& task, int32_t id, int64_t start, int64_t end, bool last) {
    task.TaskId = id;
    task.StartPos = start;
    task.EndPos = end;
    task.DownloadedPos = start;
    task.isLast = last;
}

}  // namespace

// Codes absent from the message table fall back to " Curl Else Error: " followed by the number, as
// 0, 19 and 60 show.
TEST(FigureErrorTest, EveryCodeHasItsMessage) {
    const std::pair<int, const char*> cases[] = {
        {0, " Curl Else Error: 0"},
        {1, " ProtoControl Unsupport!"},
        {4, " libcurl InitFailed，Please Try again!"},
        {7, " Curl Connect Server Error"},
        {13, " Curl unknow error!"},
        {16, " HTTP2错误"},
        {18, " 服务器返回文件大小非法"},
        {19, " Curl Else Error: 19"},
        {23, " 接收数据错误"},
        {28, " Curl Time out"},
        {33, " 请求的数据范围错误"},
        {60, " Curl Else Error: 60"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLibcurlTool::errorMessage(c.first), c.second) << c.first;
    EXPECT_EQ(CLibcurlTool::figureError(28), 1);
}

// Each case: a server behaviour and where the task's bytes end up.
TEST_F(TransferTest, BytesOnlyLandAtTheirOwnPosition) {
    struct Case {
        const char* query;
        int64_t resumeAt;       // bytes of the task already on disk
        int64_t expectWritten;  // bytes of the task the attempt adds
        bool expectOk;
    };
    // Task 2 covers kMiB through 2*kMiB-1. For a resume at 500000, DownloadedPos goes from 1548576
    // and gains 548576 to reach 2097152, one past EndPos. With norange=1 the whole kMiB lands even
    // though the attempt reports failure.
    const Case cases[] = {
        {"", 0, kMiB, true},
        {"", 500000, kMiB - 500000, true},  // resumes where it stopped
        {"", kMiB - 1, 1, true},            // one byte short: that byte is fetched
        {"?norange=1", 0, kMiB, false},     // 200 + whole file: skipped to the task
        {"?rangeshift=5", 0, 0, false},     // Content-Range starts too late: nothing
        {"?status=404", 0, 0, false},       // error page: nothing
        {"?cut=1000", 0, 1000, false},      // cut: what arrived counts
    };
    for (const Case& c : cases) {
        DownloadTask task;
        makeTask(task, 2, kMiB, 2 * kMiB - 1, false);
        task.DownloadedPos = kMiB + c.resumeAt;
        CURLcode rc = download(server.httpUrl("/f.bin") + c.query, task);
        EXPECT_EQ(rc == CURLE_OK, c.expectOk) << c.query << " rc " << rc;
        EXPECT_EQ(task.DownloadedPos, kMiB + c.resumeAt + c.expectWritten) << c.query;
        // Only the bytes the attempt counted are compared with the source; the rest are checked
        // below.
        int64_t written = c.expectWritten;
        EXPECT_EQ(
            region(kMiB + c.resumeAt, written),
            source.substr(static_cast<size_t>(kMiB + c.resumeAt), static_cast<size_t>(written)))
            << c.query;
        // Nothing past what was counted was touched.
        int64_t after = kMiB + c.resumeAt + written;
        // Everything from the new DownloadedPos to 2 MiB must still be zero. For cut=1000, the
        // check covers the 1047576 bytes after kMiB+1000.
        EXPECT_EQ(region(after, 2 * kMiB - after),
                  std::string(static_cast<size_t>(2 * kMiB - after), '\0'))
            << c.query;
    }
    // The failing cases must log the receive-error message at least three times between them.
    EXPECT_GE(log.count(" 接收数据错误"), 3u);
}

TEST_F(TransferTest, LastTaskRunsToTheEndOfTheFile) {
    DownloadTask task;
    // For the last task EndPos is the file length itself, 3145733, and DownloadedPos must reach it
    // exactly.
    makeTask(task, 3, 2 * kMiB, kFileSize, true);
    EXPECT_EQ(download(server.httpUrl("/f.bin"), task), CURLE_OK);
    EXPECT_TRUE(task.complete());
    EXPECT_EQ(task.DownloadedPos, kFileSize);
    EXPECT_EQ(region(2 * kMiB, kMiB + 5), source.substr(2 * kMiB));
    EXPECT_NE(log.text().find(" Request Range: (3, 1048581) 2097152-3145733"), std::string::npos);
}

// A full disk accepts nothing: nothing may count as downloaded.
TEST_F(TransferTest, ShortWriteCountsOnlyWhatTheFileAccepted) {
    DownloadTask task;
    makeTask(task, 1, 0, kMiB - 1, false);
    // Every write to /dev/full fails with ENOSPC. The tool must report CURLE_WRITE_ERROR and leave
    // DownloadedPos at 0.
    platform::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    CLibcurlTool tool;
    EXPECT_EQ(tool.httpDownloadContent(server.httpUrl("/f.bin"), 0, task.EndPos, task, full.get(),
                                       writeLock),
              CURLE_WRITE_ERROR);
    EXPECT_EQ(task.DownloadedPos, 0);
    EXPECT_NE(log.text().find(" Thread: 1 Write Error. Task id：1 Download to:0 Receive:"),
              std::string::npos);
}

TEST_F(TransferTest, TextRequestsAreBoundedAndOnlyHttp) {
    CLibcurlTool tool;
    std::string text;
    EXPECT_EQ(tool.requestBody(server.httpUrl("/f.bin"), 0, 100, text), CURLE_OK);
    EXPECT_EQ(text, source.substr(0, 100));
    // With the flag set, the text is taken from the response head. Its first 12 bytes are the
    // status line.
    EXPECT_EQ(tool.requestText(server.httpUrl("/f.bin"), 0, 12, true, text), CURLE_OK);
    EXPECT_EQ(text, "HTTP/1.1 200");
    EXPECT_EQ(tool.requestHeaders(server.httpUrl("/f.bin"), text), CURLE_OK);
    EXPECT_NE(text.find("Content-Length: 3145733"), std::string::npos);
    // The file scheme is refused before any read, and the message logged is the one for code 1.
    EXPECT_EQ(tool.requestBody("file:///etc/hostname", 0, 100, text), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_NE(log.text().find(" ProtoControl Unsupport!"), std::string::npos);
}

TEST_F(TransferTest, HttpsTrustsOnlyTheConfiguredAuthority) {
    DownloadTask task;
    makeTask(task, 1, 0, kMiB - 1, false);
    {
        // An empty CA setting must make verification fail, and no byte may be counted.
        ScopedEnv noCa("COPPERLEAF_CA_FILE", "");
        EXPECT_EQ(download(server.httpsUrl("/f.bin"), task), CURLE_PEER_FAILED_VERIFICATION);
        EXPECT_EQ(task.DownloadedPos, 0);
    }
    // ScopedEnv scopes the setting, so the empty value above ends with its block. The same task is
    // reused, and since DownloadedPos is still 0 the range starts again from byte 0.
    ScopedEnv ca("COPPERLEAF_CA_FILE", MakerServerProcess::caFile());
    EXPECT_EQ(download(server.httpsUrl("/f.bin"), task), CURLE_OK);
    EXPECT_EQ(region(0, kMiB), source.substr(0, kMiB));
}

// In this table 429 and every status from 500 to 599 are retried, while 600 is not. Connection,
// resolve, timeout, send, receive and empty-reply errors are retried. Scheme, URL, certificate and
// redirect errors are final.
TEST(TransientFailureTest, OnlyFailuresThatMayPassAreRetried) {
    const struct {
        CURLcode code;
        long status;
        bool transient;
    } cases[] = {
        {CURLE_OK, 200, false},
        {CURLE_OK, 302, false},
        {CURLE_OK, 404, false},
        {CURLE_OK, 403, false},
        {CURLE_OK, 429, true},
        {CURLE_OK, 500, true},
        {CURLE_OK, 503, true},
        {CURLE_OK, 599, true},
        {CURLE_OK, 600, false},
        {CURLE_COULDNT_CONNECT, 0, true},
        {CURLE_COULDNT_RESOLVE_HOST, 0, true},
        {CURLE_OPERATION_TIMEDOUT, 0, true},
        {CURLE_RECV_ERROR, 0, true},
        {CURLE_SEND_ERROR, 0, true},
        {CURLE_GOT_NOTHING, 0, true},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, false},
        {CURLE_URL_MALFORMAT, 0, false},
        {CURLE_PEER_FAILED_VERIFICATION, 0, false},
        {CURLE_TOO_MANY_REDIRECTS, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLibcurlTool::isTransientFailure(c.code, c.status), c.transient)
            << c.code << " " << c.status;
}

// Failures without an answer: a refused connection may pass, another
// scheme never will.
TEST_F(TransferTest, HeaderRetriesWithoutAnAnswer) {
    struct Case {
        std::string url;
        CURLcode code;
        int attempts;
        std::vector<uint32_t> sleeps;
    };
    // A refused connection is tried three times, with pauses of 1000 and then 2000 ms. An
    // unsupported scheme is tried once with no pause. With faults=1 the second answer is 200, so
    // two attempts are made. The pause between them follows a numeric Retry-After (0 or 10000 ms)
    // and otherwise falls back to 1000 ms.
    const Case cases[] = {
        {"http://127.0.0.1:1/f.bin", CURLE_COULDNT_CONNECT, 3, {1000, 2000}},
        {"ftp://127.0.0.1:1/f.bin", CURLE_UNSUPPORTED_PROTOCOL, 1, {}},
        {server.httpUrl("/f.bin?status=503&retryafter=0&faults=1"), CURLE_OK, 2, {0}},
        {server.httpUrl("/f.bin?status=500&retryafter=10&faults=1"), CURLE_OK, 2, {10000}},
        {server.httpUrl("/f.bin?status=500&retryafter=Wed,%2021%20Oct%202015&faults=1"),
         CURLE_OK,
         2,
         {1000}},  // a date is not honoured: the usual pause
    };
    for (const Case& c : cases) {
        // A fresh recording clock for each case means sleeps() lists only that case's pauses, and
        // no real time passes.
        engine_test::SleepRecordingClock clock;
        std::string headers;
        CLibcurlTool::HeaderAnswer answer =
            CLibcurlTool::requestHeadersWithRetry(c.url, headers, clock);
        EXPECT_EQ(answer.code, c.code) << c.url;
        EXPECT_EQ(answer.attempts, c.attempts) << c.url;
        EXPECT_EQ(clock.sleeps(), c.sleeps) << c.url;
        if (c.code == CURLE_OK) {
            EXPECT_EQ(answer.status, 200) << c.url;
            EXPECT_NE(headers.find("Content-Length: 3145733"), std::string::npos) << headers;
        }
    }
}
