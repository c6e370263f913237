// What a control needs while it paints: the cairo context (in logical
// pixels), the window's fonts and images, and the area being repainted.
#pragma once

#include <cairo.h>

#include "uikit/Geometry.h"

namespace uikit {

class FontTable;
class ImageCache;

struct PaintContext {
    cairo_t* cr;
    const FontTable& fonts;
    ImageCache& images;
    Rect dirty;  // only controls meeting this rectangle paint
};

// Fills / strokes helpers shared by the controls.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry);

}  // namespace uikit
