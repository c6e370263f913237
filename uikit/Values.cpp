/*
 * Parses the text forms of markup attribute values: comma-separated integer lists for ints, sizes,
 * rectangles and edges, "#" hex colours, and quoted name/value lists. All the integer forms go
 * through one list parser. That parser demands an exact count of numbers and allows nothing after
 * the last one. Each numeric and colour parser writes its output only once the whole text has
 * parsed.
 */
#include "uikit/Values.h"

#include <cerrno>
#include <cstdlib>

#include "uikit/Color.h"

namespace uikit {
namespace {

// Reads exactly `count` base-10 integers separated by commas, with spaces allowed around each one.
// " 10 , 20" with count 2 gives {10, 20}, while "10,20,30" and "10 20" both fail.
bool parseIntList(const std::string& text, int count, int* out) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p == ' ')
            ++p;
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // end == p means no digit was read, as in "" or ",5".
        if (end == p || errno != 0)
            return false;
        out[i] = static_cast<int>(v);
        p = end;
        while (*p == ' ')
            ++p;
        if (i + 1 < count) {
            if (*p != ',')
                return false;
            ++p;
        }
    }
    // Any text left after the last number fails the parse.
    return *p == '\0';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parseColor(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        int d = hexDigit(text[i]);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Six digits carry no alpha and become opaque, so "#336699" yields 0xFF336699. Eight digits
    // keep their own leading alpha pair.
    if (text.size() == 7)
        v |= 0xFF000000u;
    out.argb = v;
    return true;
}

bool parseInt(const std::string& text, int& out) {
    return parseIntList(text, 1, &out);
}

bool parseBool(const std::string& text) {
    return text == "true";
}

bool parseSize(const std::string& text, Size& out) {
    int v[2];
    if (!parseIntList(text, 2, v))
        return false;
    out = Size{v[0], v[1]};
    return true;
}

bool parseRect(const std::string& text, Rect& out) {
    int v[4];
    if (!parseIntList(text, 4, v))
        return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

bool parseEdges(const std::string& text, Edges& out) {
    int v[4];
    if (!parseIntList(text, 4, v))
        return false;
    out = Edges{v[0], v[1], v[2], v[3]};
    return true;
}

bool parseAttributeList(const std::string& text,
                        std::vector<std::pair<std::string, std::string>>& out) {
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i >= n)
            return true;
        size_t nameStart = i;
        // A name ends at '=' or at a space, so `a = "x"` is accepted as well as `a="x"`.
        while (i < n && text[i] != '=' && text[i] != ' ')
            ++i;
        std::string name = text.substr(nameStart, i - nameStart);
        while (i < n && text[i] == ' ')
            ++i;
        if (name.empty() || i >= n || text[i] != '=')
            return false;
        ++i;
        while (i < n && text[i] == ' ')
            ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        // The value runs to the next matching quote without escapes. A value may hold the other
        // kind of quote but never its own.
        size_t end = text.find(quote, i);
        if (end == std::string::npos)
            return false;
        out.emplace_back(name, text.substr(i, end - i));
        i = end + 1;
    }
}

}  // namespace uikit
