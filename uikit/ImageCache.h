// The images of one window: PNG files loaded from its skin source on first
// use, and images that code registers by name (for example animation frames
// it composes itself). Images live as long as the cache (the window).
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "uikit/Geometry.h"
#include "uikit/ImageDesc.h"

namespace uikit {

class SkinSource;

// A shared reference to a cairo image surface.
using Image = std::shared_ptr<cairo_surface_t>;

// Takes ownership of one reference of `surface` (null stays null).
Image adoptSurface(cairo_surface_t* surface);

// Decodes PNG bytes; null when they are not a readable PNG.
Image decodePng(const std::string& bytes);

class ImageCache {
  public:
    // `source` may be null (then only registered images exist); it must
    // outlive the cache.
    explicit ImageCache(const SkinSource* source) : source_(source) {}

    // The image of that name: a registered image first, else the PNG file of
    // the skin source ("\" and "/" are the same). Null when neither exists;
    // a missing file is logged once.
    Image find(const std::string& name);
    // Registers (or replaces) an image under `name`; it takes precedence over
    // a file of the same name. Returns false for a null surface.
    bool add(const std::string& name, Image image);
    void remove(const std::string& name);
    bool contains(const std::string& name) const;

    // Draws `desc` into `area` (the control's rectangle): source part,
    // nine-slice corners, destination and fade applied. Nothing is drawn for
    // an empty desc or a missing image.
    void draw(cairo_t* cr, const ImageDesc& desc, const Rect& area);
    // Draws the whole image of `name` stretched into `area`.
    void draw(cairo_t* cr, const std::string& name, const Rect& area);

  private:
    const SkinSource* source_;
    std::map<std::string, Image> registered_;
    std::map<std::string, Image> loaded_;
    std::set<std::string> missing_;
};

// Draws `part` of `image` stretched into `dest`, keeping `corner` pixels at
// each edge unstretched (nine-slice). `alpha` is 0..1.
void drawNineSlice(cairo_t* cr, cairo_surface_t* image, const Rect& part, const Edges& corner,
                   const Rect& dest, double alpha);

}  // namespace uikit
