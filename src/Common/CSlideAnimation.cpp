#include "src/Common/CSlideAnimation.h"

CSlideAnimation::CSlideAnimation(InstallUIMainWnd& window) : window_(window) {}

CSlideAnimation::~CSlideAnimation() = default;
