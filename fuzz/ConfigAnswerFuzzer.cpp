// The configuration server's answer: CConfigure::loadFromXml on answerXml.
// An accepted answer must hold only values the installer can use safely.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Text.h"
#include "src/CConfigure.h"
#include "src/InstallerFileName.h"

namespace {

bool isWebAddress(const std::string& address) {
    const std::string lower = platform::toLowerAscii(address);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool isPathComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Made once: its web-log client is shared by every copy and never used here.
const CConfigure& pristineRecord() {
    static const CConfigure record(57, 1033, 102);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);  // ends with NUL
    CConfigure config = pristineRecord();
    config.answerXml = answer.c_str();
    config.answerVerified = true;  // as over https: the bytes are what is fuzzed
    if (config.loadFromXml() != 1) {
        // A refused answer leaves the record as it was.
        FUZZ_CHECK(config.loadState == CConfigure::kNotLoaded);
        FUZZ_CHECK(config.Software_name.empty() && config.Download_url.empty());
        return 0;
    }
    FUZZ_CHECK(config.loadState == CConfigure::kLoaded);
    FUZZ_CHECK(config.Language_id == 1033);
    FUZZ_CHECK(isPathComponent(config.Software_name));
    FUZZ_CHECK(config.Software_version.empty() || isPathComponent(config.Software_version));
    FUZZ_CHECK(config.Process_name.empty() || isPathComponent(config.Process_name));
    FUZZ_CHECK(!config.downloadUrls.empty());
    for (const std::string& url : config.downloadUrls)
        FUZZ_CHECK(isWebAddress(url));
    // The product installer is saved under this name in the working folder.
    FUZZ_CHECK(isPathComponent(installerFileName(config.Download_url, config.Software_version)));
    config.printContent();
    return 0;
}
