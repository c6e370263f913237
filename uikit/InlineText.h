// Inline text markup: "{f N}", "{c #RRGGBB}", "{b}", "{i}", "{u}", "{a}",
// "{n}" and their closing tags, parsed into plain text with styled spans
// and link ranges. Independent of pango, so it can be tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uikit {

// Style of a run of text; -1 / false = inherit the control's own style.
struct TextStyle {
    int font = -1;
    bool hasColor = false;
    uint32_t color = 0;  // ARGB
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int link = -1;  // index into InlineText::links
};

// A styled run: bytes [start, end) of InlineText::text.
struct TextSpan {
    size_t start = 0;
    size_t end = 0;
    TextStyle style;
};

struct TextLink {
    size_t start = 0;
    size_t end = 0;
    std::string target;
};

struct InlineText {
    std::string text;             // the visible text, "{n}" turned into "\n"
    std::vector<TextSpan> spans;  // in order, covering only styled text
    std::vector<TextLink> links;
};

// Parses `source`. Unknown tags and stray closing tags are kept as literal
// text (a stray closing tag of a known kind is dropped); open tags end with
// the text.
InlineText parseInlineText(const std::string& source);

// The link whose bytes contain `byteIndex`, or -1.
int linkAt(const InlineText& text, size_t byteIndex);

}  // namespace uikit
