// The progress page's slide show: the slide timer and the dots.
//
// Timer kSlideTimerId does two jobs, so the window needs no other timer: it
// fires once per slide period to move to the next slide, and while a move
// plays it fires every CSlideAnimation::kFrameMs to show the move's next
// frame. The frames count towards the period, so slides still change one
// period apart.
#include <algorithm>

#include "src/Common/CSlideAnimation.h"
#include "src/Common/InstallUIMainWnd.h"
#include "uikit/Option.h"

namespace {

constexpr uikit::Color kWhiteCaptions{0xFFFFFFFF};
constexpr uikit::Color kGreyCaptions{0xFF4A4A4A};
constexpr int kWhiteCaptionProduct = 10;

}  // namespace

void InstallUIMainWnd::StartSlideShow() {
    uikit::Control* area = slideArea_ != nullptr ? slideArea_ : findControl("image_play");
    if (area == nullptr)
        return;
    SlideShowSetup setup;
    setup.slideCount = GetSlideMetric(0);
    setup.width = GetSlideMetric(1);
    setup.height = GetSlideMetric(2);
    setup.captionColor = GetSoftwareId() == kWhiteCaptionProduct ? kWhiteCaptions : kGreyCaptions;
    slideShow_ = std::make_unique<CSlideAnimation>(*this, *area, setup);
    const bool prepared = slideShow_->Prepare() > 0;
    slideState_ = 1;
    if (!slideDots_.empty())
        slideDots_.front()->select(true);
    // Without pictures the markup's own image stays rather than an empty area.
    if (prepared)
        area->setBkImage("FirstFrame");
    slideElapsedMs_ = 0;
    setTimer(kSlideTimerId, static_cast<uint32_t>(slidePeriod_));
}

void InstallUIMainWnd::OnSlideTimer() {
    if (!slideShow_)
        return;
    if (slideShow_->playing()) {
        slideElapsedMs_ += static_cast<int>(CSlideAnimation::kFrameMs);
        if (!slideShow_->NextFrame()) {
            const int rest = std::max(1, slidePeriod_ - slideElapsedMs_);
            setTimer(kSlideTimerId, static_cast<uint32_t>(rest));
        }
        return;
    }
    slideElapsedMs_ = 0;
    setTimer(kSlideTimerId, static_cast<uint32_t>(slidePeriod_));
    if (slideDots_.empty())
        return;
    size_t next = 0;
    if (slideState_ == 1 && slideDots_.size() >= 2)
        next = 1;
    else if (slideState_ == 2 && slideDots_.size() >= 3)
        next = 2;
    slideDots_[next]->select(true);  // raises "selectchanged"
}

// Handles "selectchanged" of a dot, and also "click" on the dot already
// selected (which changes no selection): both restart the slide period.
void InstallUIMainWnd::OnSelectChanged(const uikit::Notification& n) {
    if (!slideShow_)
        return;
    const auto found = std::find(slideDots_.begin(), slideDots_.end(), n.sender);
    if (found == slideDots_.end() || !(*found)->isSelected())
        return;  // not a dot, or a click whose selection change follows
    const auto index = static_cast<int>(found - slideDots_.begin());
    if (index >= CSlideAnimation::kMaxSlides)
        return;  // the states count three slides; further dots have no slide
    const int target = (index + 1) % CSlideAnimation::kMaxSlides;
    if (target != slideState_)
        slideShow_->Play(slideState_, target);
    slideState_ = target;
    // The period starts again now; a move's frames come first.
    slideElapsedMs_ = 0;
    setTimer(kSlideTimerId, slideShow_->playing() ? CSlideAnimation::kFrameMs
                                                  : static_cast<uint32_t>(slidePeriod_));
}
