// A control's text as pango lays it out: plain or inline markup, one line or
// wrapped, aligned inside a rectangle. The layout is cached until the text,
// the format or the width changes.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>

#include "uikit/Color.h"
#include "uikit/Geometry.h"
#include "uikit/InlineText.h"

namespace uikit {

class FontTable;

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextFormat {
    int font = -1;
    bool multiline = false;
    bool html = false;
    Align align = Align::Left;
    VAlign valign = VAlign::Center;
};

class TextBlock {
  public:
    TextBlock();
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    void setText(const std::string& text);
    void setFormat(const TextFormat& format);
    const TextFormat& format() const { return format_; }
    // The parsed text (inline markup applied when the format says html).
    const InlineText& parsed() const { return parsed_; }

    // Draws the text into `area` in `color` (inline colours override it).
    void paint(cairo_t* cr, const FontTable& fonts, const Rect& area, Color color);
    // The link under `p` when the text is drawn into `area`, or -1.
    int linkAt(const FontTable& fonts, const Rect& area, Point p);
    // The size the text needs when wrapped to `width` (single-line: unbounded).
    Size measure(const FontTable& fonts, int width);
    // The cached layout for `width` (owned by the block). Exposed for Edit.
    PangoLayout* layout(const FontTable& fonts, int width);
    // Top-left where the layout is drawn inside `area`.
    Point origin(const FontTable& fonts, const Rect& area);

  private:
    void invalidate();

    std::string source_;
    TextFormat format_;
    InlineText parsed_;
    PangoLayout* layout_ = nullptr;
    int layoutWidth_ = -1;
    const FontTable* layoutFonts_ = nullptr;
};

// The pango context of the calling thread (cairo font map, fixed metrics so
// that a layout measures the same at every scale).
PangoContext* sharedPangoContext();

}  // namespace uikit
