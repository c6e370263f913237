// The value syntaxes of markup attributes: integers, booleans, "w,h" sizes
// and "l,t,r,b" rectangles. Each parser returns false on malformed input
// and leaves its output unchanged.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uikit/Geometry.h"

namespace uikit {

bool parseInt(const std::string& text, int& out);
// "true" is true, anything else false.
bool parseBool(const std::string& text);
bool parseSize(const std::string& text, Size& out);
bool parseRect(const std::string& text, Rect& out);
bool parseEdges(const std::string& text, Edges& out);

// Splits `name="value" name2='value2'` into pairs (the syntax of a Default's
// value and of an image attribute). Returns false on a malformed list; the
// pairs read so far are kept.
bool parseAttributeList(const std::string& text,
                        std::vector<std::pair<std::string, std::string>>& out);

}  // namespace uikit
