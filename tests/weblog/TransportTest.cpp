// The web-log client's transports: encodings, the GET request, the library log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/weblog/WebLogServer.h"
#include "weblog/CurlPoster.h"
#include "weblog/FormEncode.h"
#include "weblog/HttpGet.h"

namespace {

// FormEncode turns a space into '+' and escapes every byte outside letters, digits and "-_.~" as
// %XX with uppercase hex. A two-byte UTF-8 character gives two escapes, one per byte, and an empty
// input gives an empty output.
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
    // PercentEncode differs from FormEncode in the space, which becomes %20. A literal '+' becomes
    // %2B, so it cannot be read back as a space.
    EXPECT_EQ(weblog::PercentEncode("a b&c+d"), "a%20b%26c%2Bd");
}

TEST(HttpGetTest, TheHeaderBlockIsFourLinesOf157Characters) {
    const std::string block = weblog::kRequestHeaderBlock;
    EXPECT_EQ(block.size(), 157u);
    EXPECT_EQ(block.substr(0, 13), "Accept: */*\r\n");
    // The last header line carries no trailing CRLF, and this check fails if one is appended to
    // the block.
    EXPECT_NE(block.substr(block.size() - 2), "\r\n");
}

// A one-request HTTP server on a free loopback port that keeps the request's
// head and answers with `response` (raw bytes).
class OneShotServer {
  public:
    // The address is zero-initialised, so port 0 lets the kernel pick a free loopback port, and
    // getsockname then reads back the port it chose. The serving thread starts last, after the
    // listener is bound and listening and port_ is set.
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname uses length both ways: it reads the buffer size from it and writes the
        // actual size back.
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // serve() runs on its own thread and accepts one connection only, so each server answers a
        // single request.
        thread_ = std::thread([this] { serve(); });
    }
    // shutdown makes an accept that is still blocked return with an error, which serve() treats as
    // no connection; without it, join would hang when no client came. The listener is closed only
    // after the join, so serve() never uses a closed descriptor.
    ~OneShotServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/q"; }
    // head_ is written by the server thread. It is complete once the client has its answer,
    // because serve() finishes reading the head before it sends.
    const std::string& requestHead() const { return head_; }

  private:
    // Reads until the blank line that ends the request head, or until the peer closes or fails. It
    // then sends the canned response in one send and closes, which marks the end of a body that
    // has no length. MSG_NOSIGNAL turns a write to a departed client into an error instead of a
    // SIGPIPE.
    void serve() {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[4096];
        // The search runs over all of head_ each time, so a "\r\n\r\n" split across two reads is
        // still found.
        while (head_.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head_.append(buffer, static_cast<size_t>(got));
        }
        ::send(connection, response_.data(), response_.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::string head_;
    std::thread thread_;
};

TEST(HttpGetTest, TheRequestCarriesTheHeaderBlockAndTheBodyIsNotDecoded) {
    // "gzip" announced, but the body is not gzip: decoding it would fail the GET.
    OneShotServer server(
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n"
        "Connection: close\r\n\r\nplain");
    std::string answer;
    // ASSERT stops the test here, so the head is not checked after a failed GET.
    ASSERT_EQ(weblog::httpGet(server.url(), answer), 0);
    EXPECT_EQ(answer, "plain");
    const std::string head = server.requestHead();
    // Each header line must appear somewhere in the head, with its CRLF; their order is not
    // checked.
    for (const char* line :
         {"Accept: */*\r\n", "Accept-Language: zh-cn\r\n", "Accept-Encoding: gzip, deflate\r\n",
          "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR "
          "1.1.4322)\r\n",
          "Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"})
        EXPECT_NE(head.find(line), std::string::npos) << line << " in\n" << head;
}

// Each test gets a fresh folder with a 20 000-byte binary file, downloads/body.bin, served by its
// own maker-server process.
class ServedFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string body(20000, '\0');
        // The i / 256 term shifts the pattern in each 256-byte block, so a repeated or misplaced
        // chunk will not compare equal. For example, byte 0 is 0 and byte 256 is (1792 + 1) mod
        // 256 = 1. Byte 0 is also a NUL, so the body checks that binary data survives.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 7 + i / 256);
        testing_support::MakerServerOptions options;
        options.root = files.path();
        ::mkdir((files / "downloads").c_str(), 0755);
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the server starts.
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
    // The answer starts out as "stale", so a success must replace the content, not append to it.
    std::string answer = "stale";
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin"), answer), 0);
    EXPECT_EQ(answer, expected) << "20 000 bytes over several reads";

    // Only the size is compared after the redirected GET.
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?redirect=2"), answer), 0);
    EXPECT_EQ(answer.size(), expected.size()) << "redirects are followed";

    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/missing.bin"), answer), -1);
    // A failed GET empties the answer, even though it held the whole file a moment before.
    EXPECT_EQ(answer, "");
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?status=500"), answer), -1);
    EXPECT_EQ(answer, "");

    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?cut=5000"), answer), -1);
    // For a transfer cut short, the call still fails, but the bytes that arrived are kept and must
    // be a prefix of the file.
    EXPECT_EQ(answer, expected.substr(0, answer.size())) << "what arrived stays";

    // Nothing listens on loopback port 1, so the connection fails.
    EXPECT_EQ(weblog::httpGet("http://127.0.0.1:1/closed", answer), -1);
    EXPECT_EQ(weblog::httpGet("file:///etc/hostname", answer), -1) << "only http and https";
}

// Redirects: at most ten are followed; a loop ends after the eleventh request.
TEST_F(ServedFilesTest, GetFollowsAtMostTenRedirects) {
    // Each row gives a query, the result httpGet must return, and how many requests the server
    // must count for that one call.
    const struct {
        const char* query;
        int result;
        int64_t requests;
    } cases[] = {
        {"?redirect=10", 0, 11},
        {"?redirect=11", -1, 11},
        {"?loop=1", -1, 11},
    };
    for (const auto& c : cases) {
        // bytes is filled by stats() but never checked; only the request counter matters here.
        int64_t before = 0, after = 0, bytes = 0;
        ASSERT_TRUE(server->stats(before, bytes));
        std::string answer;
        EXPECT_EQ(weblog::httpGet(server->httpUrl(std::string("/downloads/body.bin") + c.query),
                                  answer),
                  c.result)
            << c.query;
        ASSERT_TRUE(server->stats(after, bytes));
        // For redirect=10, the first request plus ten followed redirects make 11 requests, and the
        // GET succeeds. For redirect=11, the same 11 requests end on an eleventh redirect that is
        // not followed, so the GET fails. A loop is cut at the same count.
        EXPECT_EQ(after - before, c.requests) << c.query;
        // Only a successful GET keeps a body; failures leave the answer empty.
        EXPECT_EQ(answer.size(), c.result == 0 ? expected.size() : 0u) << c.query;
    }
}

// A server that drips its answer never trips the silence rule; the whole
// request's time-out ends it, keeping what arrived.
TEST_F(ServedFilesTest, ADrippingAnswerEndsAtTheWholeRequestTimeOut) {
    weblog::HttpGetLimits limits;
    // Only the whole-request limit changes; the other limits keep their defaults.
    limits.wholeRequest = std::chrono::milliseconds(600);
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/body.bin?rate=4000"), answer, nullptr,
                              limits),
              -1);
    // The 4 s bound lies below the five seconds the whole body needs, so passing it shows that the
    // 600 ms limit ended the GET. It also leaves slack above 600 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
        << "the whole body takes five seconds";
    EXPECT_LT(answer.size(), expected.size());
    // Whatever dripped in before the time-out stays in the answer, as a prefix of the file.
    EXPECT_EQ(answer, expected.substr(0, answer.size()));
}

// The body cap: a body of exactly the cap is kept; one byte more, announced
// or not, fails the GET and keeps nothing.
TEST_F(ServedFilesTest, ABodyOverTheCapIsRefused) {
    const size_t cap = weblog::HttpGetLimits().maxBodyBytes;
    // Pinning the cap to 1 MiB fixes the sizes of the two files written below.
    ASSERT_EQ(cap, 1024u * 1024u);
    std::ofstream(files / "downloads/cap.bin", std::ios::binary) << std::string(cap, 'c');
    std::ofstream(files / "downloads/over.bin", std::ios::binary) << std::string(cap + 1, 'o');
    std::string answer;
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/cap.bin"), answer), 0);
    EXPECT_EQ(answer.size(), cap);
    EXPECT_EQ(weblog::httpGet(server->httpUrl("/downloads/over.bin"), answer), -1);
    // The over-long file fails and empties the answer, although it held the capped file a moment
    // before.
    EXPECT_EQ(answer, "") << "announced too long";

    // The raw answer has no Content-Length, so the client learns the body is too long only by
    // counting bytes as they arrive. Closing the connection marks the end of the body.
    OneShotServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                              std::string(cap + 1, 'u'));
    EXPECT_EQ(weblog::httpGet(unannounced.url(), answer), -1);
    EXPECT_EQ(answer, "") << "counted while it arrives";
}

TEST(CurlPosterTest, TheCookieFileLivesInTheMachineStateFolder) {
    testing_support::TempFolder state;
    // Moving the state folder to a temporary one moves the cookie file into it, as <state>/cloud.
    testing_support::ScopedEnv moved("COPPERLEAF_STATE_DIR", state.path());
    EXPECT_EQ(weblog::CurlPoster::cookieFilePath(), state / "cloud");
    weblog::CurlPoster poster;
    EXPECT_TRUE(poster.hasHandle());
    // Posting to a closed port fails with a non-zero result.
    EXPECT_NE(poster.Post("http://127.0.0.1:1/collect", "", "v=1"), 0);
    EXPECT_EQ(poster.status(), 200) << "the status stays when no answer came";
}

}  // namespace
