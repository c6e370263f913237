/*
 * Turns inline markup into plain text, styled spans and link ranges in one left-to-right pass.
 * Parser keeps a stack of open tags. Each run of literal text is appended with the style the whole
 * stack yields, so nested tags combine and an inner font, color or link overrides an outer one. A
 * link tag records its byte range in out_.links when it opens and when it closes, and run closes
 * any link still open at the end of the text.
 */
#include "uikit/InlineText.h"

#include "uikit/Color.h"
#include "uikit/Values.h"

namespace uikit {
namespace {

enum class TagKind { Font, Color, Bold, Italic, Underline, Link };

// Only the field that matches kind is used: font for Font, color for Color, and link (an index
// into out_.links) for Link.
struct OpenTag {
    TagKind kind;
    int font = -1;
    uint32_t color = 0;
    int link = -1;
};

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.hasColor == b.hasColor && a.color == b.color && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.link == b.link;
}

bool isPlain(const TextStyle& s) {
    return sameStyle(s, TextStyle{});
}

class Parser {
  public:
    InlineText run(const std::string& source) {
        size_t i = 0;
        while (i < source.size()) {
            if (source[i] == '{') {
                size_t close = source.find('}', i + 1);
                // A '{' is consumed only when it has a matching '}' and the text between them is a
                // known tag. Otherwise the '{' is emitted as text along with everything up to the
                // next '{', so "a{x}b" yields the text "a{x}b".
                if (close != std::string::npos && applyTag(source.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            size_t next = source.find('{', i + 1);
            if (next == std::string::npos)
                next = source.size();
            append(source.substr(i, next - i));
            i = next;
        }
        // A link still open at the end is closed at the end of the text; any other open tag simply
        // ends.
        for (const OpenTag& tag : stack_) {
            if (tag.kind == TagKind::Link)
                out_.links[tag.link].end = out_.text.size();
        }
        return std::move(out_);
    }

  private:
    // Returns false for a text in braces that is no tag (shown literally).
    bool applyTag(const std::string& tag) {
        if (tag == "n") {
            append("\n");
            return true;
        }
        if (tag == "b" || tag == "i" || tag == "u") {
            stack_.push_back(OpenTag{tag == "b"   ? TagKind::Bold
                                     : tag == "i" ? TagKind::Italic
                                                  : TagKind::Underline});
            return true;
        }
        // A closing tag of a known kind returns true even when nothing of that kind is open, so it
        // is dropped rather than shown.
        if (tag.size() == 2 && tag[0] == '/') {
            switch (tag[1]) {
                case 'b':
                    return close(TagKind::Bold);
                case 'i':
                    return close(TagKind::Italic);
                case 'u':
                    return close(TagKind::Underline);
                case 'f':
                    return close(TagKind::Font);
                case 'c':
                    return close(TagKind::Color);
                case 'a':
                    return close(TagKind::Link);
                default:
                    return false;
            }
        }
        // The font index must parse as an int, or the whole braced text stays literal.
        if (tag.rfind("f ", 0) == 0) {
            OpenTag t{TagKind::Font};
            if (!parseInt(tag.substr(2), t.font))
                return false;
            stack_.push_back(t);
            return true;
        }
        if (tag.rfind("c ", 0) == 0) {
            Color color;
            size_t start = tag.find_first_not_of(' ', 2);
            if (start == std::string::npos || !parseColor(tag.substr(start), color))
                return false;
            OpenTag t{TagKind::Color};
            t.color = color.argb;
            stack_.push_back(t);
            return true;
        }
        // The link's index is the position it is about to take in out_.links. The target is
        // everything after "a ", so "{a}" and "{a }" both get an empty target.
        if (tag == "a" || tag.rfind("a ", 0) == 0) {
            OpenTag t{TagKind::Link};
            t.link = static_cast<int>(out_.links.size());
            TextLink link;
            link.start = out_.text.size();
            link.end = link.start;
            if (tag.size() > 2)
                link.target = tag.substr(2);
            out_.links.push_back(link);
            stack_.push_back(t);
            return true;
        }
        return false;
    }

    // A closing tag closes the innermost open tag of its kind; with none
    // open it is dropped.
    bool close(TagKind kind) {
        // The search runs from the top of the stack, so the innermost tag of a kind closes first.
        // Erasing from the middle lets tags close out of order: "{b}{i}x{/b}y" leaves y italic
        // only.
        for (size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].kind == kind) {
                if (kind == TagKind::Link)
                    out_.links[stack_[i].link].end = out_.text.size();
                stack_.erase(stack_.begin() + static_cast<long>(i));
                break;
            }
        }
        return true;
    }

    // The stack is walked bottom-up, so for font, color and link the innermost open tag wins.
    TextStyle currentStyle() const {
        TextStyle s;
        for (const OpenTag& t : stack_) {
            switch (t.kind) {
                case TagKind::Font:
                    s.font = t.font;
                    break;
                case TagKind::Color:
                    s.hasColor = true;
                    s.color = t.color;
                    break;
                case TagKind::Bold:
                    s.bold = true;
                    break;
                case TagKind::Italic:
                    s.italic = true;
                    break;
                case TagKind::Underline:
                    s.underline = true;
                    break;
                case TagKind::Link:
                    s.link = t.link;
                    break;
            }
        }
        return s;
    }

    void append(const std::string& text) {
        if (text.empty())
            return;
        const size_t start = out_.text.size();
        out_.text += text;
        const TextStyle style = currentStyle();
        // Unstyled text gets no span, so spans cover only styled bytes.
        if (isPlain(style))
            return;
        // A run that touches the previous span and has the same style extends that span. For
        // example, in "{b}a{x}" the runs "a" and "{x}" form one bold span over bytes [0,4).
        if (!out_.spans.empty() && out_.spans.back().end == start &&
            sameStyle(out_.spans.back().style, style)) {
            out_.spans.back().end = out_.text.size();
            return;
        }
        out_.spans.push_back(TextSpan{start, out_.text.size(), style});
    }

    InlineText out_;
    std::vector<OpenTag> stack_;
};

}  // namespace

InlineText parseInlineText(const std::string& source) {
    return Parser().run(source);
}

// Ranges are half-open and the first matching link is returned. A link with no text (start == end)
// never matches.
int linkAt(const InlineText& text, size_t byteIndex) {
    for (size_t i = 0; i < text.links.size(); ++i) {
        if (byteIndex >= text.links[i].start && byteIndex < text.links[i].end)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace uikit
