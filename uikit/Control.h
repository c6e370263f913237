// The base of every control: identity, text, geometry, appearance, state,
// painting and input. A control belongs to at most one parent; the control
// tree owns its controls (a container owns its children, the window owns
// the root). Changes to a control of a live window must run on the UI
// thread (checked).
#pragma once

#include <string>

#include "uikit/Color.h"
#include "uikit/Geometry.h"
#include "uikit/ImageDesc.h"
#include "uikit/Input.h"
#include "uikit/PaintContext.h"
#include "uikit/TextBlock.h"

namespace uikit {

class Container;
class Window;
struct Notification;

class Control {
  public:
    explicit Control(std::string className = "Control");
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The markup element name ("Button", "Label", ...).
    const std::string& className() const { return className_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name);

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& text);
    const std::string& tooltip() const { return tooltip_; }
    void setTooltip(const std::string& tooltip);

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    // Visible, and every ancestor visible and showing it (tab pages).
    bool isShown() const;
    // Enabled and every ancestor enabled.
    bool isEffectivelyEnabled() const;
    // The part of the control the user can see: its rectangle clipped by
    // every ancestor and by the window's client area. Empty when it is not
    // shown, scrolled or laid out of sight (a panel below a shrunken window).
    Rect visibleRect() const;

    // The rectangle from the last layout, in window coordinates.
    const Rect& pos() const { return pos_; }
    int fixedWidth() const { return fixedWidth_; }
    int fixedHeight() const { return fixedHeight_; }
    void setFixedWidth(int width);
    void setFixedHeight(int height);
    int minWidth() const { return minWidth_; }
    int maxWidth() const { return maxWidth_; }
    int minHeight() const { return minHeight_; }
    int maxHeight() const { return maxHeight_; }
    bool isFloat() const { return float_; }
    const Rect& floatPos() const { return floatPos_; }
    const Edges& padding() const { return padding_; }
    void setPadding(const Edges& padding);

    // Background image as markup writes it (a path or an image desc).
    const std::string& bkImage() const { return bkImageText_; }
    void setBkImage(const std::string& image);
    Color bkColor() const { return bkColor_; }
    void setBkColor(Color color);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    int font() const { return textFormat_.font; }
    void setFont(int font);

    // Applies one markup attribute. Returns false for an attribute this
    // control does not know (the builder logs it).
    virtual bool setAttribute(const std::string& name, const std::string& value);

    Container* parent() const { return parent_; }
    Window* window() const { return window_; }

    // Lays the control out in `rect` (window coordinates).
    virtual void setPos(const Rect& rect);
    // The deepest shown control under `p` that takes the mouse, or null.
    virtual Control* hitTest(Point p);
    // This control or a descendant named `name`, or null.
    virtual Control* findByName(const std::string& name);

    // Paints the control (and its children) where it meets ctx.dirty.
    virtual void paint(PaintContext& ctx);

    // Input, from the window. Coordinates are window coordinates.
    virtual bool isFocusable() const { return false; }
    // Interactive controls take presses, so they never start a caption drag.
    virtual bool isInteractive() const { return false; }
    // Whether typed text should go to this control through an input method.
    virtual bool acceptsTextInput() const { return false; }
    virtual void onMouseEnter();
    virtual void onMouseLeave();
    virtual void onMouseDown(Point p, MouseButton button);
    virtual void onMouseMove(Point p);
    virtual void onMouseUp(Point p, MouseButton button);
    // Returns true when the wheel was used (scrolled).
    virtual bool onWheel(Point p, int notches);
    // Returns true when the key was used.
    virtual bool onKey(const KeyEvent& key);
    virtual void onTextInput(const std::string& text);
    virtual void onFocusChanged(bool focused);
    virtual Cursor cursorAt(Point p);
    virtual std::string tooltipAt(Point p);

    bool isHot() const;
    bool isPushed() const;
    bool isFocused() const;

    // Repaints this control's rectangle on the next frame.
    void invalidate();
    // Lays the window out again before the next frame.
    void needLayout();

    // Attach to a window (recursively for containers); null detaches.
    virtual void attach(Window* window);
    void setParent(Container* parent) { parent_ = parent; }

  protected:
    // Aborts when a live window's control is changed off the UI thread.
    void checkThread(const char* what) const;
    // Sends a notification through the window (none when detached).
    void notify(Notification& n);
    void notify(const char* type);

    // Painting steps, in order.
    virtual void paintBackground(PaintContext& ctx);
    virtual void paintStateImage(PaintContext& ctx);
    virtual void paintText(PaintContext& ctx);
    virtual void paintBorder(PaintContext& ctx);
    // The colour the text is drawn in for the current state.
    virtual Color currentTextColor() const;
    // Corner radii of the background and border ("borderround").
    Size borderRound() const { return borderRound_; }
    // The rectangle the text is drawn into.
    Rect textRect() const { return pos_.deflate(textPadding_); }
    void drawImage(PaintContext& ctx, const ImageDesc& desc);
    // Parses an image attribute into `desc`; returns true (logs malformed values).
    bool setImageAttribute(const std::string& value, ImageDesc& desc);
    void updateTextFormat(const TextFormat& format);

    TextBlock textBlock_;
    TextFormat textFormat_;
    Edges textPadding_;
    Color disabledTextColor_{0xFFA7A6AA};

  private:
    std::string className_;
    std::string name_;
    std::string text_;
    std::string tooltip_;
    bool visible_ = true;
    bool enabled_ = true;
    bool mouse_ = true;
    Rect pos_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    int minHeight_ = 0;
    int maxHeight_ = 0;
    bool float_ = false;
    Rect floatPos_;
    Edges padding_;
    Color bkColor_;
    Color borderColor_;
    int borderSize_ = 0;
    Size borderRound_;
    std::string bkImageText_;
    ImageDesc bkImage_;
    Color textColor_{0xFF000000};
    Container* parent_ = nullptr;
    Window* window_ = nullptr;
};

}  // namespace uikit
