// A pop-up drawn above a window's controls (a combo's list). While open it
// gets the pointer events inside its rectangle; a press outside closes it.
#pragma once

#include <string>

#include "uikit/Geometry.h"
#include "uikit/Input.h"
#include "uikit/PaintContext.h"

namespace uikit {

class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual Rect bounds() const = 0;
    virtual void paint(PaintContext& ctx) = 0;
    virtual void onMouseMove(Point p) = 0;
    virtual void onMouseDown(Point p) = 0;
    virtual void onMouseUp(Point p) = 0;
    virtual void onMouseLeave() = 0;
    virtual bool onWheel(Point p, int notches) = 0;
    virtual bool onKey(const KeyEvent& key) = 0;
    virtual std::string tooltipAt(Point p) = 0;
    // Called when the window closes the overlay (press outside, Escape).
    virtual void onDismissed() = 0;
};

}  // namespace uikit
