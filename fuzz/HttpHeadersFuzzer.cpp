// The header text of the transfer tool's answers: the range download's
// header callback (status line, Content-Range), the length probe's length
// (Content-Range total, Content-Length), its Location targets and the header
// helpers. Any bytes may come from a broken server or a plain-HTTP peer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Text.h"
#include "src/CDownloadTaskManager.h"
#include "src/CLibcurlTool.h"

namespace {

constexpr const char* kBase = "http://127.0.0.1:28080/downloads/f.bin";

// Feeds `headers` to the range download's header reader one line at a time,
// line ends included, as libcurl calls its header callback.
void readAsRangeAnswer(const std::string& headers) {
    CLibcurlTool::RangeAnswerHead head;
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find('\n', pos);
        end = end == std::string::npos ? headers.size() : end + 1;
        const bool fresh = CLibcurlTool::readRangeHeaderLine(headers.substr(pos, end - pos), head);
        if (fresh)
            FUZZ_CHECK(head.rangeStart == -1);
        FUZZ_CHECK(head.rangeStart >= -1);
        pos = end;
    }
}

void checkHeader(const std::string& headers, const char* name) {
    const std::string value = CLibcurlTool::headerValue(headers, name);
    // A value is only ever found on a line that starts with the name.
    FUZZ_CHECK(value.empty() || CLibcurlTool::hasHeader(headers, name));
    FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string headers(reinterpret_cast<const char*>(data), size);
    readAsRangeAnswer(headers);
    for (const char* name : {"location", "content-range", "content-length", "retry-after"})
        checkHeader(headers, name);
    FUZZ_CHECK(CDownloadTaskManager::lengthFromHeaders(headers) >= 0);
    if (CLibcurlTool::hasHeader(headers, "location")) {
        const std::string target = CDownloadTaskManager::redirectTarget(
            kBase, CLibcurlTool::headerValue(headers, "location"));
        const std::string lower = platform::toLowerAscii(target);
        FUZZ_CHECK(target.empty() || lower.rfind("http://", 0) == 0 ||
                   lower.rfind("https://", 0) == 0);
    }
    return 0;
}
