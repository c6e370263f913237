// maker-server's own behaviour that the engine's tests rely on.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/TempFolder.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MakerServerProcess.h"

using engine_test::readFile;
using engine_test::writeRandomFile;
using testing_support::MakerServerOptions;
using testing_support::MakerServerProcess;
using testing_support::TempFolder;

namespace {

struct Reply {
    // Stays 0 when curl gets no response at all, since the result of curl_easy_perform is not
    // checked.
    long status = 0;
    std::string headers;
    std::string body;
};

// This is the curl write callback for both headers and body; returning the full size tells curl
// that every byte was taken, and a smaller value would abort the transfer.
size_t append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One request on `curl` (reused handles keep their connection).
Reply request(CURL* curl, const std::string& url, const char* range = nullptr, bool head = false) {
    Reply reply;
    // Reset drops the options of the previous request, such as a range or HEAD, while the handle
    // keeps its open connections; the keep-alive test depends on this.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Bounds a server that hangs, so one stuck request fails the test instead of blocking it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // With NOBODY set, curl sends HEAD and the reply has headers only.
    curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
    if (range)
        curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

class MakerServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every body is compared against `source`, the bytes of this 100000-byte file.
        writeRandomFile(files / "f.bin", 100000);
        source = readFile(files / "f.bin");
        ASSERT_TRUE(server.ready());
        curl = curl_easy_init();
    }
    void TearDown() override { curl_easy_cleanup(curl); }

    // `files` is declared before `server`, so its path already exists when the server member is
    // constructed with it.
    TempFolder files;
    std::string source;
    MakerServerProcess server{MakerServerOptions{files.path(), false, {}}};
    CURL* curl = nullptr;
};

}  // namespace

TEST_F(MakerServerTest, ServesRangesHeadAndRangeErrors) {
    // The range is inclusive: "10-19" is 10 bytes, hence substr(10, 10).
    Reply r = request(curl, server.httpUrl("/f.bin"), "10-19");
    EXPECT_EQ(r.status, 206);
    EXPECT_NE(r.headers.find("Content-Range: bytes 10-19/100000"), std::string::npos);
    EXPECT_EQ(r.body, source.substr(10, 10));

    r = request(curl, server.httpUrl("/f.bin"), nullptr, true);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.headers.find("Content-Length: 100000"), std::string::npos);

    // The last byte is 99999, so a range starting at 100000 cannot be satisfied and the reply
    // gives only the total length.
    r = request(curl, server.httpUrl("/f.bin"), "100000-");
    EXPECT_EQ(r.status, 416);
    EXPECT_NE(r.headers.find("Content-Range: bytes */100000"), std::string::npos);

    EXPECT_EQ(request(curl, server.httpUrl("/missing.bin")).status, 404);
    EXPECT_EQ(request(curl, server.httpUrl("/../etc/passwd")).status, 404);
}

TEST_F(MakerServerTest, InjectsFaults) {
    EXPECT_EQ(request(curl, server.httpUrl("/f.bin?cut=1234")).body, source.substr(0, 1234));
    Reply r = request(curl, server.httpUrl("/f.bin?norange=1"), "10-19");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, source);
    // Redirects are not followed after curl_easy_reset, so the 302 itself is seen, pointing at the
    // same target with the count lowered by one.
    r = request(curl, server.httpUrl("/f.bin?redirect=2"));
    EXPECT_EQ(r.status, 302);
    EXPECT_NE(r.headers.find("Location: " + server.httpUrl("/f.bin?redirect=1")),
              std::string::npos);
    EXPECT_EQ(request(curl, server.httpUrl("/f.bin?status=500")).status, 500);
    // faults=1: the first request of this target is cut, the next is whole.
    EXPECT_EQ(request(curl, server.httpUrl("/f.bin?cut=10&faults=1")).body.size(), 10u);
    // The same URL as the line above: the fault counter belongs to the target, and the second
    // request finds it used up.
    EXPECT_EQ(request(curl, server.httpUrl("/f.bin?cut=10&faults=1")).body, source);
}

// The per-connection bucket starts empty and lasts across keep-alive
// requests: many small requests cannot slip under the rate.
TEST_F(MakerServerTest, TrickleHoldsAcrossKeepAliveRequests) {
    auto began = std::chrono::steady_clock::now();
    // 20 ranges of 10000 bytes make 200000 bytes on one reused connection.
    for (int i = 0; i < 20; ++i) {
        Reply r = request(curl, server.httpUrl("/f.bin?rate=100000"), "0-9999");
        ASSERT_EQ(r.body.size(), 10000u);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(seconds, 1.8);  // 200 000 bytes at 100 000 bytes/s, less rounding
}

// statusshare=C:P answers C to P percent of the requests of one method and
// target; the picks follow the seed alone, so a run repeats exactly.
TEST_F(MakerServerTest, StatusShareFollowsTheSeed) {
    // Each call starts its own server with the given seed, so two calls with equal seeds begin
    // from the same state, and the one curl handle is reused across them.
    auto statuses = [&](const std::string& seed) {
        MakerServerProcess seeded(MakerServerOptions{files.path(), false, {"--seed", seed}});
        EXPECT_TRUE(seeded.ready());
        std::string seen;
        for (int i = 0; i < 90; ++i) {
            long status =
                request(curl, seeded.httpUrl("/f.bin?statusshare=503:33"), nullptr, true).status;
            EXPECT_TRUE(status == 200 || status == 503) << status;
            seen += status == 503 ? 'x' : '.';
        }
        return seen;
    };
    std::string first = statuses("5");
    EXPECT_EQ(statuses("5"), first);
    // A different seed is expected to pick a different pattern across the 90 requests.
    EXPECT_NE(statuses("6"), first);
    auto share = std::count(first.begin(), first.end(), 'x');
    // The bounds are wide so that any reasonable seed passes, while a share stuck at 0 or 100
    // percent fails.
    EXPECT_GE(share, 15) << first;  // a third of 90 is 30
    EXPECT_LE(share, 45) << first;

    // statusshare=C:100 always answers, and retryafter= rides on the answer.
    Reply r = request(curl, server.httpUrl("/f.bin?statusshare=429:100&retryafter=2"));
    EXPECT_EQ(r.status, 429);
    EXPECT_NE(r.headers.find("Retry-After: 2"), std::string::npos) << r.headers;
    // A share of 0 never sends the code.
    EXPECT_EQ(request(curl, server.httpUrl("/f.bin?statusshare=503:0")).status, 200);
}
