/*
 * Turns the text of an image attribute into an ImageDesc. Text without '=' is taken whole as the
 * file name. Any other text is read as a key=value list, and its known keys fill the matching
 * fields.
 */
#include "uikit/ImageDesc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "uikit/Values.h"

namespace uikit {

bool parseImageDesc(const std::string& text, ImageDesc& out) {
    out = ImageDesc{};
    if (text.find('=') == std::string::npos) {
        out.file = text;
        return true;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    bool ok = parseAttributeList(text, pairs);
    for (const auto& [key, value] : pairs) {
        if (key == "file") {
            out.file = value;
        } else if (key == "source") {
            // A rectangle or edge value that does not parse clears ok, but the later keys are
            // still read. A fade that does not parse keeps 255, and a fade of 300 is clamped to
            // 255.
            ok = parseRect(value, out.source) && ok;
        } else if (key == "corner") {
            ok = parseEdges(value, out.corner) && ok;
        } else if (key == "dest") {
            ok = parseRect(value, out.dest) && ok;
        } else if (key == "fade") {
            int fade = 255;
            if (parseInt(value, fade))
                out.fade = std::clamp(fade, 0, 255);
        }
    }
    return ok;
}

}  // namespace uikit
