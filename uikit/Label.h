// Text controls: Label and Text (one line unless multiline; links with
// showhtml) and RichEdit (read-only, multi-line, top-aligned).
#pragma once

#include "uikit/Control.h"
#include "uikit/ScrollBar.h"

namespace uikit {

class Label : public Control {
  public:
    explicit Label(std::string className = "Label");

    // The link under `p` (window coordinates), or -1.
    int linkAt(Point p);
    bool isInteractive() const override;
    void onMouseDown(Point p, MouseButton button) override;
    void onMouseUp(Point p, MouseButton button) override;
    Cursor cursorAt(Point p) override;

  protected:
    // Where the text is laid out for hit-testing links.
    virtual Rect linkArea() const;

  private:
    int pressedLink_ = -1;
};

class RichEdit : public Label {
  public:
    RichEdit();

    int scrollOffset() const { return scrollOffset_; }
    // Scrolls the text (clamped); only with vscrollbar="true".
    void scrollTo(int offset);

    bool setAttribute(const std::string& name, const std::string& value) override;
    void setText(const std::string& text) override;
    bool isInteractive() const override { return scrolls_ || Label::isInteractive(); }
    bool onWheel(Point p, int notches) override;
    void onMouseDown(Point p, MouseButton button) override;

  protected:
    void paintText(PaintContext& ctx) override;

    Rect linkArea() const override;

  private:
    Rect viewport() const { return textRect(); }
    // The rectangle the whole text is laid out in (scrolled).
    Rect scrolledTextRect() const;

    bool scrolls_ = false;
    int scrollOffset_ = 0;
    int extent_ = 0;
    ScrollBar scrollBar_;
};

}  // namespace uikit
