/*
 * Builds the slide show's strip and plays its moves. Prepare paints each picture and its captions
 * with cairo into one ARGB32 strip, puts a copy of slide 1 in the extra last slot, and registers
 * the strip in the window's image cache. Play turns a move code into two strip offsets. showFrame
 * registers each frame under its name the first time it is needed, as a surface that reads the
 * strip's pixels in place, and NextFrame advances one frame per call.
 */
#include "src/Common/CSlideAnimation.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "src/support/Logging.h"
#include "uikit/Control.h"
#include "uikit/FontTable.h"
#include "uikit/TextBlock.h"
#include "uikit/Window.h"

namespace {

// Captions are drawn in Tahoma 11 pt (15 px at 96 dpi), bold; the extra
// caption in the regular face. The kit appends its fallback families.
constexpr int kCaptionFont = 0;
constexpr int kExtraCaptionFont = 1;
constexpr int kCaptionSizePx = 15;

// cairo hands back an error surface rather than null when creation fails, so results are checked
// with usable().
uikit::Image newSurface(int width, int height) {
    return uikit::adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

bool usable(const uikit::Image& image) {
    return image && cairo_surface_status(image.get()) == CAIRO_STATUS_SUCCESS;
}

// Draws all of `picture` with its top-left corner at x, 0 of `target`.
void drawAt(cairo_surface_t* target, cairo_surface_t* picture, int x) {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, picture, x, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

const uikit::FontTable& captionFonts() {
    static const uikit::FontTable fonts = [] {
        uikit::FontTable table;
        uikit::FontSpec spec;
        spec.family = "Tahoma";
        spec.sizePx = kCaptionSizePx;
        spec.bold = true;
        table.add(kCaptionFont, spec);
        spec.bold = false;
        table.add(kExtraCaptionFont, spec);
        return table;
    }();
    return fonts;
}

void drawText(cairo_t* cr, const std::string& text, int font, uikit::VAlign valign,
              const uikit::Rect& area, uikit::Color color) {
    uikit::TextBlock block;
    uikit::TextFormat format;
    format.font = font;
    format.multiline = true;
    format.align = uikit::Align::Center;
    format.valign = valign;
    block.setFormat(format);
    block.setText(text);
    block.paint(cr, captionFonts(), area, color);
}

// The kept reference of the strip that a frame's pixels live in.
cairo_user_data_key_t stripKey;

// Called by cairo when a frame surface is destroyed: deletes the strip handle that frameImage
// attached, dropping that frame's hold on the strip.
void releaseStrip(void* data) {
    std::unique_ptr<uikit::Image> strip(static_cast<uikit::Image*>(data));
}

}  // namespace

CSlideAnimation::CSlideAnimation(uikit::Window& window, uikit::Control& area,
                                 const SlideShowSetup& setup)
    : window_(window), area_(area), setup_(setup) {
    setup_.slideCount = std::clamp(setup_.slideCount, 0, kMaxSlides);
}

CSlideAnimation::~CSlideAnimation() = default;

int CSlideAnimation::Prepare() {
    const int width = setup_.width;
    const int height = setup_.height;
    if (width <= 0 || height <= 0)
        return 0;
    ReadCaptions();
    // One slot beyond the slides holds the copy of slide 1. With width 600, three slides give 2400
    // px with the copy at 1800, and two slides give 1800 px with the copy at 1200. One slide gives
    // 1200 px and no copy, since 1800 lies outside the strip.
    const int stripWidth = (setup_.slideCount + 1) * width;
    uikit::Image strip = newSurface(stripWidth, height);
    if (!usable(strip))
        return 0;
    // Slides beyond the dots would never be selected and would overwrite the
    // copy of slide 1 that the last move scrolls onto.
    const int pictures = std::max(1, setup_.slideCount);
    int drawn = 0;
    for (int i = 1; i <= pictures; ++i) {
        uikit::Image source = window_.images().find("skin/anima/" + std::to_string(i) + ".png");
        // Drawing stops at the first missing picture, so drawn counts only the leading run of
        // pictures found.
        if (!source)
            break;
        uikit::Image slide = newSurface(width, height);
        if (!usable(slide))
            break;
        drawAt(slide.get(), source.get(), 0);
        DrawCaptions(slide.get(), i - 1);
        cairo_surface_flush(slide.get());
        if (i == 1) {
            window_.images().add("FirstFrame", slide);
            const int copyAt = setup_.slideCount == 2 ? 2 * width : 3 * width;
            if (copyAt < stripWidth)
                drawAt(strip.get(), slide.get(), copyAt);
        }
        drawAt(strip.get(), slide.get(), (i - 1) * width);
        ++drawn;
    }
    // Nothing is registered and strip_ is left as it was, so after a first failed Prepare, Play
    // returns false.
    if (drawn == 0) {
        LOG(INFO) << " slide show: no pictures";
        return 0;
    }
    cairo_surface_flush(strip.get());
    window_.images().add("Merge", strip);
    strip_ = strip;
    return drawn;
}

void CSlideAnimation::ReadCaptions() {
    captions_.clear();
    extraCaptions_.clear();
    // Stops at the first n with neither label; a label missing on only one side adds nothing to
    // its list at that n.
    for (int n = 1;; ++n) {
        const uikit::Control* caption = window_.findControl("anima_text_" + std::to_string(n));
        const uikit::Control* extra = window_.findControl("anima_text_extra_" + std::to_string(n));
        if (caption == nullptr && extra == nullptr)
            return;
        if (caption != nullptr)
            captions_.push_back(caption->text());
        if (extra != nullptr)
            extraCaptions_.push_back(extra->text());
    }
}

void CSlideAnimation::DrawCaptions(cairo_surface_t* picture, int k) const {
    if (k < 0)
        return;
    cairo_t* cr = cairo_create(picture);
    const size_t index = static_cast<size_t>(k);
    if (index < captions_.size() && !captions_[index].empty()) {
        std::string text = captions_[index];
        if (const size_t at = text.find("{n}"); at != std::string::npos)
            text.replace(at, 3, "\n");
        // The caption box is inset 30 px on each side and 40 px from the top, and is 100 px tall.
        // The extra caption's box is fixed at 194, 40, 178 by 65 px, whatever the slide width.
        drawText(cr, text, kCaptionFont, uikit::VAlign::Top,
                 uikit::Rect::fromSize(30, 40, setup_.width - 60, 100), setup_.captionColor);
    }
    if (index < extraCaptions_.size() && !extraCaptions_[index].empty())
        drawText(cr, extraCaptions_[index], kExtraCaptionFont, uikit::VAlign::Center,
                 uikit::Rect::fromSize(194, 40, 178, 65), setup_.captionColor);
    cairo_destroy(cr);
}

std::string CSlideAnimation::frameName(int code, int frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d%02d", code, frame);
    return name;
}

bool CSlideAnimation::moveOffsets(int code, int& start, int& end) const {
    const int w = setup_.width;
    // Slides 1, 2 and 3 sit at 0, w and 2w, and the copy of slide 1 at 3w (2w with two slides).
    // Codes 0, 11 and 22, which name one state twice, fall to default.
    switch (code) {
        case 1:  // slide 3 onto the copy of slide 1
            start = 2 * w, end = 3 * w;
            return true;
        case 2:
            start = 2 * w, end = w;
            return true;
        case 10:  // slide 1 to slide 3, passing slide 2
            start = 0, end = 2 * w;
            return true;
        case 12:
            start = 0, end = w;
            return true;
        case 20:
            start = w, end = 2 * w;
            return true;
        case 21:  // with two slides the copy of slide 1 follows slide 2
            start = w, end = setup_.slideCount == 2 ? 2 * w : 0;
            return true;
        default:
            return false;
    }
}

int CSlideAnimation::frameOffset(int start, int end, int frame) {
    // The step is rounded down to whole pixels. With w = 600, move 12 steps 24 px, so frame 5 is
    // at 120 and frame 25 at 600; a backward move subtracts the step.
    return start < end ? start + (end - start) / kFrames * frame
                       : start - (start - end) / kFrames * frame;
}

bool CSlideAnimation::Play(int from, int to) {
    if (playing()) {
        frame_ = kFrames;
        showFrame();
    }
    const int code = from * 10 + to;
    int start = 0;
    int end = 0;
    if (!strip_ || !moveOffsets(code, start, end))
        return false;
    // Every frame must lie inside the strip (a move needs the slides it passes).
    if (std::max(start, end) + setup_.width > cairo_image_surface_get_width(strip_.get()))
        return false;
    code_ = code;
    start_ = start;
    end_ = end;
    frame_ = 1;
    showFrame();
    return true;
}

bool CSlideAnimation::NextFrame() {
    if (!playing())
        return false;
    ++frame_;
    showFrame();
    return frame_ < kFrames;
}

void CSlideAnimation::showFrame() {
    const std::string name = frameName(code_, frame_);
    // Each name is registered once, so replaying a move reuses its cached frames.
    if (!window_.images().contains(name))
        window_.images().add(name, frameImage(frameOffset(start_, end_, frame_)));
    shownFrame_ = name;
    area_.setBkImage(name);
}

// A frame is a window onto the strip's pixels rather than a copy: the strip
// never changes once prepared, and 25 copies per move would cost ~20 MB each.
uikit::Image CSlideAnimation::frameImage(int offset) const {
    const int stride = cairo_image_surface_get_stride(strip_.get());
    // An ARGB32 pixel is 4 bytes, so offset * 4 reaches the frame's first pixel. Reusing the
    // strip's stride makes each frame row continue on the next strip row.
    unsigned char* data = cairo_image_surface_get_data(strip_.get()) + offset * 4;
    uikit::Image frame = uikit::adoptSurface(cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, setup_.width, setup_.height, stride));
    // The frame shares the strip's memory, so a heap-held strip handle is attached as user data.
    // Once cairo accepts it, releaseStrip releases it together with the frame.
    auto keep = std::make_unique<uikit::Image>(strip_);
    if (cairo_surface_set_user_data(frame.get(), &stripKey, keep.get(), releaseStrip) ==
        CAIRO_STATUS_SUCCESS)
        keep.release();
    return frame;
}
