// The inline text markup of labels ("{b}", "{c #RRGGBB}", "{a target}", ...),
// which language files fill with translated text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "uikit/InlineText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const uikit::InlineText parsed = uikit::parseInlineText(source);
    const size_t length = parsed.text.size();
    // Painting cuts the text at these offsets: each must lie inside it, in order.
    size_t previousEnd = 0;
    for (const uikit::TextSpan& span : parsed.spans) {
        FUZZ_CHECK(span.start <= span.end && span.end <= length);
        FUZZ_CHECK(span.start >= previousEnd);
        FUZZ_CHECK(span.style.link < static_cast<int>(parsed.links.size()));
        previousEnd = span.end;
    }
    for (const uikit::TextLink& link : parsed.links)
        FUZZ_CHECK(link.start <= link.end && link.end <= length);
    for (size_t i = 0; i <= length; ++i) {
        const int link = uikit::linkAt(parsed, i);
        FUZZ_CHECK(link >= -1 && link < static_cast<int>(parsed.links.size()));
    }
    return 0;
}
