/*
 * Implements a drop-down combo as a Button that owns its ListLabelElement items and a selected
 * index. Clicking or Space/Enter toggles a DropList, which Combo owns through list_ while the
 * window holds it as its overlay. Closing goes through the window's closeOverlay, whose
 * onDismissed callback destroys the list. Choosing an item closes the list first and then selects
 * the item, raising an "itemselect" notification. Items paint themselves through paintItem, both
 * inside the open list and, for the selected one, in the closed box.
 */
#include "uikit/Combo.h"

#include <algorithm>

#include "uikit/Notification.h"
#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {

bool ListLabelElement::setAttribute(const std::string& name, const std::string& value) {
    if (name == "selected") {
        initiallySelected_ = parseBool(value);
        return true;
    }
    return Control::setAttribute(name, value);
}

// Only the font and the alignment are compared, so the text block keeps its current format unless
// one of those two differs.
void ListLabelElement::paintItem(PaintContext& ctx, const Rect& area, const TextFormat& format,
                                 Color color) {
    if (textBlock_.format().font != format.font || textBlock_.format().align != format.align)
        textBlock_.setFormat(format);
    textBlock_.paint(ctx.cr, ctx.fonts, area, color);
}

// The open list, drawn as an overlay of the window.
class Combo::DropList : public Overlay {
  public:
    // The hot item starts at the selection so that arrow keys move from there. The geometry is
    // computed once here and stays fixed while this list is open.
    explicit DropList(Combo& combo) : combo_(combo), hot_(combo.selected_) { place(); }

    Rect bounds() const override { return bounds_; }

    // Items scrolled partly out are clipped to the list. Hidden items (empty rect) and items
    // outside the dirty area are skipped. The hot fill replaces the selected fill, but the
    // selected text colour stays. The border is drawn after the clip is restored, on half-pixel
    // offsets for a sharp 1-pixel line.
    void paint(PaintContext& ctx) override {
        cairo_t* cr = ctx.cr;
        const Color bg = combo_.dropBkColor_;
        cairo_set_source_rgba(cr, bg.red(), bg.green(), bg.blue(), bg.alpha());
        cairo_rectangle(cr, bounds_.left, bounds_.top, bounds_.width(), bounds_.height());
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, bounds_.left, bounds_.top, bounds_.width(), bounds_.height());
        cairo_clip(cr);
        const TextFormat format = combo_.itemFormat();
        const Color textColor =
            combo_.itemTextColor_.isNone() ? combo_.textColor() : combo_.itemTextColor_;
        for (int i = 0; i < combo_.count(); ++i) {
            const Rect r = itemRect(i);
            if (r.empty() || !r.intersects(ctx.dirty))
                continue;
            Color fill;
            Color color = textColor;
            if (i == combo_.selected_) {
                fill = combo_.itemSelectedBkColor_;
                if (!combo_.itemSelectedTextColor_.isNone())
                    color = combo_.itemSelectedTextColor_;
            }
            if (i == hot_)
                fill = combo_.itemHotBkColor_;
            if (!fill.isNone()) {
                cairo_set_source_rgba(cr, fill.red(), fill.green(), fill.blue(), fill.alpha());
                cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
                cairo_fill(cr);
            }
            combo_.items_[static_cast<size_t>(i)]->paintItem(
                ctx, r.deflate(combo_.itemTextPadding_), format, color);
        }
        cairo_restore(cr);
        const Color border = combo_.dropBorderColor_;
        cairo_set_source_rgba(cr, border.red(), border.green(), border.blue(), border.alpha());
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, bounds_.left + 0.5, bounds_.top + 0.5, bounds_.width() - 1,
                        bounds_.height() - 1);
        cairo_stroke(cr);
    }

    void onMouseMove(Point p) override { setHot(itemAt(p)); }
    void onMouseDown(Point p) override { pressed_ = itemAt(p); }
    // An item is chosen only when the release lands on the item that was pressed; pressing item 2
    // and releasing on item 3 does nothing.
    void onMouseUp(Point p) override {
        const int index = itemAt(p);
        if (index >= 0 && index == pressed_)
            choose(index);
    }
    void onMouseLeave() override { setHot(-1); }
    // Each notch moves 60 px, clamped to the scrollable range. With 300 px of content in a 100 px
    // list at scroll 50, one notch gives 110, and the limit is 200.
    bool onWheel(Point, int notches) override {
        scroll_ = std::clamp(scroll_ + notches * 3 * 20, 0,
                             std::max(0, contentHeight_ - bounds_.height()));
        combo_.window()->invalidate(bounds_);
        return true;
    }
    // Arrows move the hot item, not the selection, and are consumed even at either end. Keys
    // returned false here fall back to Combo::onKey.
    bool onKey(const KeyEvent& key) override {
        switch (key.key) {
            case Key::Up:
            case Key::Down: {
                int next = combo_.nextVisible(hot_ < 0 ? combo_.selected_ : hot_,
                                              key.key == Key::Up ? -1 : 1);
                if (next >= 0)
                    setHot(next);
                return true;
            }
            case Key::Enter:
            case Key::Space:
                if (hot_ >= 0)
                    choose(hot_);
                else
                    combo_.close();
                return true;
            case Key::Escape:
                combo_.close();
                return true;
            default:
                return false;
        }
    }
    // Resetting list_ destroys this object, so nothing in it may be touched after this call.
    void onDismissed() override { combo_.list_.reset(); }
    std::string tooltipAt(Point p) override {
        const int index = itemAt(p);
        return index >= 0 ? combo_.items_[static_cast<size_t>(index)]->tooltip() : std::string();
    }

  private:
    // Opens below when the content fits there or when there is at least as much room below as
    // above. Example: in a 600 px client, a box from 500 to 530 with 200 px of content has 70 px
    // below and 500 above, so the list opens above, spanning 300 to 500.
    void place() {
        contentHeight_ = 0;
        for (const auto& item : combo_.items_) {
            if (item->isVisible())
                contentHeight_ += item->itemHeight();
        }
        const Rect box = combo_.pos();
        const Size client = combo_.window()->clientSize();
        const int width = combo_.dropBoxSize_.width > 0 ? combo_.dropBoxSize_.width : box.width();
        int height = combo_.dropBoxSize_.height > 0
                         ? std::min(combo_.dropBoxSize_.height, contentHeight_)
                         : contentHeight_;
        const int below = client.height - box.bottom;
        const int above = box.top;
        if (height <= below || below >= above) {
            height = std::min(height, below);
            bounds_ = Rect::fromSize(box.left, box.bottom, width, height);
        } else {
            height = std::min(height, above);
            bounds_ = Rect::fromSize(box.left, box.top - height, width, height);
        }
        // Keep the selected item in view.
        if (combo_.selected_ >= 0) {
            const Rect r = itemRect(combo_.selected_);
            if (r.bottom > bounds_.bottom)
                scroll_ = std::min(r.bottom - bounds_.bottom, contentHeight_ - bounds_.height());
        }
    }

  public:
    // Walks the items, stacking the heights of the visible ones from the scrolled top. A hidden or
    // out-of-range index gives an empty rect. A result may lie outside the list bounds, so callers
    // clip or test containment.
    Rect itemRect(int index) const {
        int y = bounds_.top - scroll_;
        for (int i = 0; i < combo_.count(); ++i) {
            const ListLabelElement* item = combo_.items_[static_cast<size_t>(i)].get();
            if (!item->isVisible()) {
                if (i == index)
                    return Rect{};
                continue;
            }
            if (i == index)
                return Rect{bounds_.left, y, bounds_.right, y + item->itemHeight()};
            y += item->itemHeight();
        }
        return Rect{};
    }

  private:
    // Points outside the list's bounds give -1, so the parts of items scrolled out of view are
    // never hit.
    int itemAt(Point p) const {
        if (!bounds_.contains(p))
            return -1;
        for (int i = 0; i < combo_.count(); ++i) {
            if (itemRect(i).contains(p))
                return i;
        }
        return -1;
    }

    void setHot(int index) {
        if (index == hot_)
            return;
        hot_ = index;
        combo_.window()->invalidate(bounds_);
    }

    // The combo reference is copied first because close() destroys this list. Selection follows
    // the close, so itemselect handlers see the combo already closed.
    void choose(int index) {
        Combo& combo = combo_;
        combo.close();  // destroys this list
        combo.selectItem(index, true);
    }

    Combo& combo_;
    Rect bounds_;
    int hot_ = -1;
    int pressed_ = -1;
    int scroll_ = 0;
    int contentHeight_ = 0;
};

Combo::Combo() : Button("Combo") {
    TextFormat f = textFormat_;
    f.align = Align::Left;
    updateTextFormat(f);
}

// Asks the window to drop the overlay only while it is still this list; otherwise unique_ptr frees
// it.
Combo::~Combo() {
    if (list_ && window() != nullptr && window()->overlay() == list_.get())
        window()->closeOverlay();
}

// The item joins the combo's current window, and Combo::attach re-attaches it later. When several
// items are marked selected, the last one wins. No notification is raised here.
void Combo::addItem(std::unique_ptr<ListLabelElement> item) {
    checkThread("Combo::addItem");
    item->attach(window());
    if (item->initiallySelected())
        selected_ = count();
    items_.push_back(std::move(item));
    invalidate();
}

ListLabelElement* Combo::itemAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// Rejects indexes that are out of range or hidden. Focus is taken even when the index is already
// selected. A notification is raised only on a change, after selected_ is updated, so handlers see
// the new selection and the old one in previous.
bool Combo::selectItem(int index, bool takeFocus) {
    checkThread("Combo::selectItem");
    ListLabelElement* item = itemAt(index);
    if (item == nullptr || !item->isVisible())
        return false;
    if (takeFocus && window() != nullptr)
        window()->setFocus(this);
    if (index == selected_)
        return true;
    Notification n;
    n.type = "itemselect";
    n.previous = selected_;
    n.index = index;
    selected_ = index;
    invalidate();
    notify(n);
    return true;
}

// Returns a static empty string when nothing is selected, so the reference stays valid.
const std::string& Combo::selectedText() const {
    static const std::string kEmpty;
    ListLabelElement* item = itemAt(selected_);
    return item != nullptr ? item->text() : kEmpty;
}

// Does nothing when the list is already open, when the combo is detached from a window, or when it
// is disabled.
void Combo::open() {
    checkThread("Combo::open");
    if (list_ || window() == nullptr || !isEffectivelyEnabled())
        return;
    list_ = std::make_unique<DropList>(*this);
    window()->openOverlay(list_.get());
}

void Combo::close() {
    if (!list_)
        return;
    // If the window no longer shows this list, the reset below still frees it.
    if (window() != nullptr && window()->overlay() == list_.get())
        window()->closeOverlay();  // calls onDismissed, which resets list_
    list_.reset();
}

Rect Combo::listItemRect(int index) const {
    if (!list_)
        return Rect{};
    return list_->itemRect(index).intersection(list_->bounds());
}

// Replaces the Button's "click" notification with a toggle, so a combo never raises "click".
void Combo::clicked() {
    if (isOpen())
        close();
    else
        open();
}

// Skips hidden items and does not wrap around. From -1 with step +1, the search starts at index 0.
// Returns -1 when no visible item lies in that direction.
int Combo::nextVisible(int from, int step) const {
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        if (items_[static_cast<size_t>(i)]->isVisible())
            return i;
    }
    return -1;
}

// When the list is closed, Up/Down change the selection at once, with a notification, and are
// consumed even at the ends. Space/Enter reach Button::onKey, which toggles the list through
// clicked().
bool Combo::onKey(const KeyEvent& key) {
    if (isOpen() && list_->onKey(key))
        return true;
    if (key.key == Key::Up || key.key == Key::Down) {
        const int next = nextVisible(selected_, key.key == Key::Up ? -1 : 1);
        if (next >= 0)
            selectItem(next, true);
        return true;
    }
    return Button::onKey(key);
}

TextFormat Combo::itemFormat() const {
    TextFormat f;
    // A negative itemFont_ means the item font falls back to the combo's own font.
    f.font = itemFont_ >= 0 ? itemFont_ : textFormat_.font;
    f.valign = VAlign::Center;
    f.align = Align::Left;
    return f;
}

// A value that fails to parse falls through to Button and then Control.
bool Combo::setAttribute(const std::string& name, const std::string& value) {
    Color c;
    Size s;
    Edges e;
    int i = 0;
    if (name == "dropboxsize" && parseSize(value, s)) {
        dropBoxSize_ = s;
    } else if (name == "dropbkcolor" && parseColor(value, c)) {
        dropBkColor_ = c;
    } else if (name == "dropbordercolor" && parseColor(value, c)) {
        dropBorderColor_ = c;
    } else if (name == "itemfont" && parseInt(value, i)) {
        itemFont_ = i;
    } else if (name == "itemtextcolor" && parseColor(value, c)) {
        itemTextColor_ = c;
    } else if (name == "itemhotbkcolor" && parseColor(value, c)) {
        itemHotBkColor_ = c;
    } else if (name == "itemselectedbkcolor" && parseColor(value, c)) {
        itemSelectedBkColor_ = c;
    } else if (name == "itemselectedtextcolor" && parseColor(value, c)) {
        itemSelectedTextColor_ = c;
    } else if (name == "itemtextpadding" && parseEdges(value, e)) {
        itemTextPadding_ = e;
    } else if (name == "showarrow") {
        showArrow_ = parseBool(value);
    } else {
        return Button::setAttribute(name, value);
    }
    return true;
}

// Only the items' own names are compared; nothing inside an item is searched.
Control* Combo::findByName(const std::string& name) {
    if (Control* self = Control::findByName(name))
        return self;
    for (const auto& item : items_) {
        if (item->name() == name)
            return item.get();
    }
    return nullptr;
}

void Combo::attach(Window* window) {
    Button::attach(window);
    for (const auto& item : items_)
        item->attach(window);
}

void Combo::paintStateImage(PaintContext& ctx) {
    Button::paintStateImage(ctx);
    if (!showArrow_)
        return;
    cairo_t* cr = ctx.cr;
    const Color c = currentTextColor();
    // The chevron sits 12 px left of the right edge. For right = 200, its points are (184, cy-2),
    // (188, cy+2) and (192, cy-2).
    const double cx = pos().right - 12;
    const double cy = (pos().top + pos().bottom) / 2.0;
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, cx - 4, cy - 2);
    cairo_line_to(cr, cx, cy + 2);
    cairo_line_to(cr, cx + 4, cy - 2);
    cairo_stroke(cr);
}

// The closed box shows the selected item with the combo's font rather than itemfont, and in the
// button's state colour. It shows nothing when no item is selected.
void Combo::paintText(PaintContext& ctx) {
    ListLabelElement* item = itemAt(selected_);
    if (item == nullptr)
        return;
    TextFormat f = itemFormat();
    f.font = textFormat_.font;
    item->paintItem(ctx, textRect(), f, currentTextColor());
}

}  // namespace uikit
