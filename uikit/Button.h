// A push button: state images for normal, hot, pushed, focused and
// disabled; "click" when pressed and released inside, or on Space/Enter
// while focused.
#pragma once

#include "uikit/Control.h"

namespace uikit {

class Button : public Control {
  public:
    explicit Button(std::string className = "Button");

    bool setAttribute(const std::string& name, const std::string& value) override;
    bool isFocusable() const override { return true; }
    bool isInteractive() const override { return true; }
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onMouseDown(Point p, MouseButton button) override;
    void onMouseUp(Point p, MouseButton button) override;
    bool onKey(const KeyEvent& key) override;
    Cursor cursorAt(Point) override { return Cursor::Hand; }

    // Acts as if the user clicked the button (used by keyboard and tests).
    void activate();

  protected:
    // What a click does; the base raises "click".
    virtual void clicked();
    void paintStateImage(PaintContext& ctx) override;
    Color currentTextColor() const override;
    // The image for the current state, with fallbacks.
    virtual const ImageDesc& stateImage() const;

    ImageDesc normalImage_;
    ImageDesc hotImage_;
    ImageDesc pushedImage_;
    ImageDesc focusedImage_;
    ImageDesc disabledImage_;
    Color hotTextColor_;
    Color pushedTextColor_;
};

}  // namespace uikit
