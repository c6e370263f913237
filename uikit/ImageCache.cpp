/*
 * Loads PNG images by name from a SkinSource and draws them as nine-slices with cairo. find looks
 * first in images registered through add, then in images already loaded from the source. It also
 * remembers names that failed, so each missing file is read and logged once. draw resolves an
 * ImageDesc into a source part and a destination, and drawNineSlice splits these into up to nine
 * pieces that drawPiece scales one by one.
 */
#include "uikit/ImageCache.h"

#include <algorithm>
#include <cstring>

#include "uikit/KitLog.h"
#include "uikit/SkinSource.h"

namespace uikit {
namespace {

// Backslashes become slashes, so "a\\b.png" and "a/b.png" share one cache key.
std::string normaliseName(const std::string& name) {
    std::string n = name;
    for (char& c : n) {
        if (c == '\\')
            c = '/';
    }
    return n;
}

struct PngReader {
    const std::string* bytes;
    size_t offset;
};

// Feeds cairo's PNG stream reader from an in-memory string. A request for more bytes than remain
// fails the whole read rather than returning a partial chunk, and the decode then reports an
// error.
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// One piece of the nine-slice: source rectangle → destination rectangle.
// The piece is cut out as a surface of its own, so that filtering at its
// edges repeats its own pixels instead of blending in its neighbours.
void drawPiece(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh,
               double dx, double dy, double dw, double dh, double alpha) {
    // Pieces with zero or negative size are skipped, such as a corner of width 0 or a middle
    // squeezed out by a small destination.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, piece, 0, 0);
    // PAD repeats the piece's edge pixels where scaling samples past it. At 1:1, nearest filtering
    // keeps the pixels sharp.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (dw == sw && dh == sh)
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(piece);
}

}  // namespace

Image adoptSurface(cairo_surface_t* surface) {
    if (surface == nullptr)
        return nullptr;
    return Image(surface, cairo_surface_destroy);
}

Image decodePng(const std::string& bytes) {
    PngReader reader{&bytes, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    // On failure cairo returns an error surface rather than null, so the status is checked and
    // that surface is destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return adoptSurface(surface);
}

Image ImageCache::find(const std::string& name) {
    if (name.empty())
        return nullptr;
    const std::string key = normaliseName(name);
    if (auto it = registered_.find(key); it != registered_.end())
        return it->second;
    if (auto it = loaded_.find(key); it != loaded_.end())
        return it->second;
    // A name recorded in missing_ is not read again. With no source, only registered or already
    // loaded images can be found.
    if (missing_.count(key) != 0 || source_ == nullptr)
        return nullptr;
    std::string bytes;
    Image image;
    if (source_->readFile(key, bytes))
        image = decodePng(bytes);
    if (!image) {
        uikit::logInfo() << " uikit: image not found or not a PNG: " << key;
        missing_.insert(key);
        return nullptr;
    }
    // Loaded images stay in loaded_; remove erases only from registered_.
    loaded_[key] = image;
    return image;
}

bool ImageCache::add(const std::string& name, Image image) {
    if (!image)
        return false;
    registered_[normaliseName(name)] = std::move(image);
    return true;
}

void ImageCache::remove(const std::string& name) {
    registered_.erase(normaliseName(name));
}

// Reports only registered or already loaded images, and never reads the source.
bool ImageCache::contains(const std::string& name) const {
    const std::string key = normaliseName(name);
    return registered_.count(key) != 0 || loaded_.count(key) != 0;
}

void ImageCache::draw(cairo_t* cr, const ImageDesc& desc, const Rect& area) {
    // A fade of 0 draws nothing; any other value becomes alpha fade/255.
    if (desc.empty() || desc.fade == 0)
        return;
    Image image = find(desc.file);
    if (!image)
        return;
    const int iw = cairo_image_surface_get_width(image.get());
    const int ih = cairo_image_surface_get_height(image.get());
    // An empty source means the whole image. Any given part is cut to the image bounds, so a part
    // lying fully outside draws nothing.
    Rect part = desc.source.empty() ? Rect{0, 0, iw, ih} : desc.source;
    part = part.intersection(Rect{0, 0, iw, ih});
    if (part.empty())
        return;
    // desc.dest is relative to the top-left of area; when it is empty, the image fills area.
    Rect dest = desc.dest.empty() ? area : desc.dest.offset(area.left, area.top);
    drawNineSlice(cr, image.get(), part, desc.corner, dest, desc.fade / 255.0);
}

void ImageCache::draw(cairo_t* cr, const std::string& name, const Rect& area) {
    ImageDesc desc;
    desc.file = name;
    draw(cr, desc, area);
}

void drawNineSlice(cairo_t* cr, cairo_surface_t* image, const Rect& part, const Edges& corner,
                   const Rect& dest, double alpha) {
    if (dest.empty())
        return;
    // Corners wider than the image part would cut pieces outside the image,
    // which the rasteriser does not survive: keep them inside the part.
    Edges c;
    // Example: part width 10 with left and right corners of 8 keeps left at 8 and clamps right to
    // 10 - 8 = 2, so the middle column has width 0 and is skipped.
    c.left = std::clamp(corner.left, 0, part.width());
    c.right = std::clamp(corner.right, 0, part.width() - c.left);
    c.top = std::clamp(corner.top, 0, part.height());
    c.bottom = std::clamp(corner.bottom, 0, part.height() - c.top);
    // With no corners, the whole part is stretched as a single piece.
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        drawPiece(cr, image, part.left, part.top, part.width(), part.height(), dest.left, dest.top,
                  dest.width(), dest.height(), alpha);
        return;
    }
    // Columns and rows of source and destination: edge, middle, edge.
    const double sx[4] = {double(part.left), double(part.left + c.left),
                          double(part.right - c.right), double(part.right)};
    const double sy[4] = {double(part.top), double(part.top + c.top),
                          double(part.bottom - c.bottom), double(part.bottom)};
    const double dx[4] = {double(dest.left), double(dest.left + c.left),
                          double(dest.right - c.right), double(dest.right)};
    const double dy[4] = {double(dest.top), double(dest.top + c.top),
                          double(dest.bottom - c.bottom), double(dest.bottom)};
    // Example: part 0..30, dest 0..100 and left and right corners of 5 give source columns
    // 0,5,25,30 and destination columns 0,5,95,100. The corners copy at 1:1 and the middle 20
    // pixels stretch to 90.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            drawPiece(cr, image, sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row],
                      dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row], alpha);
        }
    }
}

}  // namespace uikit
