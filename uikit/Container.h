// A control holding child controls: inset, child padding, optional vertical
// scrolling. How the children are placed is the subclass's layout
// (VerticalLayout, HorizontalLayout, TabLayout).
#pragma once

#include <memory>
#include <vector>

#include "uikit/Control.h"
#include "uikit/ScrollBar.h"

namespace uikit {

class Container : public Control {
  public:
    explicit Container(std::string className);
    ~Container() override;

    // Takes ownership of `child` and appends it.
    void add(std::unique_ptr<Control> child);
    int count() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or null when out of range.
    Control* childAt(int index) const;
    // The child's index, or -1.
    int indexOf(const Control* child) const;
    // A direct or deeper child named `name` (same as findByName below this).
    Control* findChild(const std::string& name) const;

    // Whether this container currently shows `child` (a tab layout shows one page).
    virtual bool showsChild(const Control* child) const;
    // Where `child` can be seen: the content box (inside the inset), or the
    // whole container for a floating child. Window coordinates.
    Rect clipFor(const Control& child) const {
        return child.isFloat() ? pos() : contentRect();
    }

    const Edges& inset() const { return inset_; }
    int childPadding() const { return childPadding_; }
    bool scrolls() const { return scrolls_; }
    ScrollBar& scrollBar() { return scrollBar_; }
    int scrollOffset() const { return scrollOffset_; }
    // Scrolls to `offset` (clamped), as far as the content allows.
    void scrollTo(int offset);

    bool setAttribute(const std::string& name, const std::string& value) override;
    void setPos(const Rect& rect) override;
    Control* hitTest(Point p) override;
    Control* findByName(const std::string& name) override;
    void paint(PaintContext& ctx) override;
    void attach(Window* window) override;
    bool isInteractive() const override { return scrolls_; }
    bool onWheel(Point p, int notches) override;
    void onMouseDown(Point p, MouseButton button) override;
    void onMouseMove(Point p) override;
    void onMouseUp(Point p, MouseButton button) override;
    void onMouseLeave() override;

  protected:
    // Places the children inside `content` (window coordinates, scrolled
    // content starts at content.top - scrollOffset()). Returns the height
    // the content needs (for scrolling).
    virtual int layoutChildren(const Rect& content) = 0;
    // Places floating children by their pos, relative to this control.
    void layoutFloats();
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }

  private:
    Rect contentRect() const { return pos().deflate(inset_); }
    void relayout();

    std::vector<std::unique_ptr<Control>> children_;
    Edges inset_;
    int childPadding_ = 0;
    bool scrolls_ = false;
    ScrollBar scrollBar_;
    int scrollOffset_ = 0;
    int extent_ = 0;
    bool draggingThumb_ = false;
    bool thumbHot_ = false;
    int dragStartY_ = 0;
    int dragStartOffset_ = 0;
};

// Children stacked top-down (vertical) or left-right (horizontal).
class StackLayout : public Container {
  public:
    enum class Axis { Vertical, Horizontal };
    StackLayout(std::string className, Axis axis) : Container(std::move(className)), axis_(axis) {}

  protected:
    int layoutChildren(const Rect& content) override;

  private:
    Axis axis_;
};

class VerticalLayout : public StackLayout {
  public:
    VerticalLayout() : StackLayout("VerticalLayout", Axis::Vertical) {}
};

class HorizontalLayout : public StackLayout {
  public:
    HorizontalLayout() : StackLayout("HorizontalLayout", Axis::Horizontal) {}
};

}  // namespace uikit
