// An image attribute: a file (or registered image name) with an optional
// source rectangle, nine-slice corners, destination and opacity.
#pragma once

#include <string>

#include "uikit/Geometry.h"

namespace uikit {

struct ImageDesc {
    std::string file;  // empty = no image
    Rect source;       // empty = the whole image
    Edges corner;      // nine-slice edges that are not stretched
    Rect dest;         // empty = the whole control
    int fade = 255;    // opacity 0..255

    bool empty() const { return file.empty(); }
};

// Parses "skin/x.png" or "file='skin/x.png' source='0,0,10,10' corner='2,2,2,2'".
// Unknown keys are ignored; returns false when the list is malformed (then
// `out` holds what could be read).
bool parseImageDesc(const std::string& text, ImageDesc& out);

}  // namespace uikit
