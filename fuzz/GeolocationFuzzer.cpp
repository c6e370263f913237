// The geolocation service's comma-separated line (WebLog::ReadLocationLine):
// country, city and public address, which go into later requests as
// percent-encoded query values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "weblog/FormEncode.h"
#include "weblog/WebLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string country = "before", city = "before", outIp = "before";
    if (!weblog::WebLog::ReadLocationLine(line, country, city, outIp)) {
        FUZZ_CHECK(country == "before" && city == "before" && outIp == "before");
        return 0;
    }
    for (const std::string* field : {&country, &city, &outIp}) {
        FUZZ_CHECK(field->size() <= 255);
        FUZZ_CHECK(field->find(',') == std::string::npos);
        FUZZ_CHECK(line.find(*field) != std::string::npos);
        // Encoded, a field cannot end the value or add a parameter.
        const std::string encoded = weblog::PercentEncode(*field);
        FUZZ_CHECK(encoded.find_first_of("&=#?/ +,\r\n") == std::string::npos);
    }
    return 0;
}
