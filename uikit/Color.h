// An ARGB colour as markup writes it ("#AARRGGBB" or "#RRGGBB").
#pragma once

#include <cstdint>
#include <string>

namespace uikit {

struct Color {
    uint32_t argb = 0;  // 0 = fully transparent = "no colour"

    bool isNone() const { return (argb >> 24) == 0; }
    double alpha() const { return ((argb >> 24) & 0xFF) / 255.0; }
    double red() const { return ((argb >> 16) & 0xFF) / 255.0; }
    double green() const { return ((argb >> 8) & 0xFF) / 255.0; }
    double blue() const { return (argb & 0xFF) / 255.0; }
    bool operator==(const Color& o) const { return argb == o.argb; }
    bool operator!=(const Color& o) const { return argb != o.argb; }
};

// Parses "#AARRGGBB" or "#RRGGBB" (opaque). Returns false and leaves `out`
// unchanged for anything else.
bool parseColor(const std::string& text, Color& out);

}  // namespace uikit
