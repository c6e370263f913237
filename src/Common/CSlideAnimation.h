// The progress page's slide show: pictures scrolled sideways in one strip.
#pragma once

class InstallUIMainWnd;

class CSlideAnimation {
  public:
    explicit CSlideAnimation(InstallUIMainWnd& window);
    ~CSlideAnimation();

  private:
    InstallUIMainWnd& window_;
};
