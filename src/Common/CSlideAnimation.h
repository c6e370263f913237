// The progress page's slide show: the pictures, with their captions painted
// in, laid side by side in one strip ("Merge"), and the sideways scroll from
// one slide to another in 25 frames cut from that strip.
//
// Slide states are the shown slide's number modulo 3 (slide 1 is 1, slide 2
// is 2, slide 3 is 0). A move from state a to state b has the code a*10+b;
// its frames are registered in the window's image cache as "%02d%02d" of the
// code and the frame number 1..25, and shown as the background image of the
// slide area, so the kit paints the dots over them in its normal order.
//
// All members run on the UI thread.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "uikit/Color.h"
#include "uikit/ImageCache.h"

namespace uikit {
class Control;
class Window;
}  // namespace uikit

// What the slide show takes from its window when it starts.
struct SlideShowSetup {
    // The number of slide dots. At most three slides take part (the states
    // are modulo 3); fewer dots mean fewer slides.
    int slideCount = 0;
    int width = 0;
    int height = 0;
    uikit::Color captionColor{0xFF4A4A4A};
};

class CSlideAnimation {
  public:
    static constexpr int kFrames = 25;
    // The time between two frames of a move, in milliseconds.
    static constexpr uint32_t kFrameMs = 50;
    static constexpr int kMaxSlides = 3;

    // `window` holds the image cache and the caption labels; `area` shows the
    // frames. Both must outlive this object.
    CSlideAnimation(uikit::Window& window, uikit::Control& area, const SlideShowSetup& setup);
    ~CSlideAnimation();
    CSlideAnimation(const CSlideAnimation&) = delete;
    CSlideAnimation& operator=(const CSlideAnimation&) = delete;

    // Reads the captions, then draws the pictures "skin/anima/<i>.png"
    // (i = 1 up to the first missing one; at most the slide count, and at
    // least picture 1) with their captions into the strip and registers
    // "FirstFrame" and "Merge".
    // Returns the number of pictures drawn (0: nothing registered).
    int Prepare();

    // Starts the move from state `from` to state `to` and shows its first
    // frame at once. A move still running is completed first (its last frame
    // shown). Returns false, showing nothing new, when there is nothing to
    // play (the same state twice, an unknown code, or Prepare drew nothing).
    bool Play(int from, int to);
    // Shows the next frame of the running move. Returns true while frames
    // remain after it; false once the last frame is shown (or none runs).
    bool NextFrame();
    bool playing() const { return code_ >= 0 && frame_ < kFrames; }

    // The caption labels "anima_text_<n>" and "anima_text_extra_<n>" of the
    // window, in the current language, until the first n with neither.
    void ReadCaptions();
    // Paints caption `k` (and extra caption `k`) onto `picture`, a slide of
    // the slide size. A caption's first "{n}" is a line break.
    void DrawCaptions(cairo_surface_t* picture, int k) const;

    const std::vector<std::string>& captions() const { return captions_; }
    const std::vector<std::string>& extraCaptions() const { return extraCaptions_; }
    // The image name of frame `frame` (1..25) of move `code`: "%02d%02d".
    static std::string frameName(int code, int frame);
    // The strip offsets a move scrolls between. False when `code` plays nothing.
    bool moveOffsets(int code, int& start, int& end) const;
    // The strip offset of frame `frame` (1..25) of a move from `start` to `end`.
    static int frameOffset(int start, int end, int frame);
    // The name of the frame last shown ("" before the first move).
    const std::string& shownFrame() const { return shownFrame_; }

  private:
    void showFrame();
    uikit::Image frameImage(int offset) const;

    uikit::Window& window_;
    uikit::Control& area_;
    SlideShowSetup setup_;
    std::vector<std::string> captions_;
    std::vector<std::string> extraCaptions_;
    uikit::Image strip_;
    int code_ = -1;
    int start_ = 0;
    int end_ = 0;
    int frame_ = 0;
    std::string shownFrame_;
};
