// Text controls: Label and Text (one line unless multiline; links with
// showhtml) and RichEdit (read-only, multi-line, top-aligned).
#pragma once

#include "uikit/Control.h"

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

  private:
    int pressedLink_ = -1;
};

class RichEdit : public Label {
  public:
    RichEdit();
};

}  // namespace uikit
