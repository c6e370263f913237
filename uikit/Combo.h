// A drop-down list box. Items (ListLabelElement) keep their index even
// when hidden; a hidden item cannot be selected. Every change of the
// selection raises "itemselect" (index, previous); setting the same
// selection again raises nothing.
#pragma once

#include <memory>
#include <vector>

#include "uikit/Button.h"
#include "uikit/Overlay.h"

namespace uikit {

class ListLabelElement : public Control {
  public:
    ListLabelElement() : Control("ListLabelElement") {}

    bool setAttribute(const std::string& name, const std::string& value) override;
    int itemHeight() const { return fixedHeight() > 0 ? fixedHeight() : 24; }
    bool initiallySelected() const { return initiallySelected_; }

    // Draws the item's text into `area` (used by the combo's list and box).
    void paintItem(PaintContext& ctx, const Rect& area, const TextFormat& format, Color color);

  private:
    bool initiallySelected_ = false;
};

class Combo : public Button {
  public:
    Combo();
    ~Combo() override;

    void addItem(std::unique_ptr<ListLabelElement> item);
    int count() const { return static_cast<int>(items_.size()); }
    ListLabelElement* itemAt(int index) const;
    // The selected item's index, or -1.
    int currentIndex() const { return selected_; }
    // Selects `index` without taking the focus unless `takeFocus`. Returns
    // false (no change) for an index out of range or a hidden item. Raises
    // "itemselect" only when the selection changes.
    bool selectItem(int index, bool takeFocus = false);

    bool isOpen() const { return list_ != nullptr; }
    // Where item `index` is in the open list (window coordinates); empty when
    // the list is closed or the item hidden or scrolled away.
    Rect listItemRect(int index) const;
    void open();
    void close();

    bool setAttribute(const std::string& name, const std::string& value) override;
    Control* findByName(const std::string& name) override;
    void attach(Window* window) override;
    bool onKey(const KeyEvent& key) override;
    // The selected item's text (empty with no selection).
    const std::string& selectedText() const;

  protected:
    void clicked() override;
    void paintText(PaintContext& ctx) override;
    void paintStateImage(PaintContext& ctx) override;

  private:
    class DropList;
    friend class DropList;
    // The next visible item from `from` in direction `step`, or -1.
    int nextVisible(int from, int step) const;
    TextFormat itemFormat() const;

    std::vector<std::unique_ptr<ListLabelElement>> items_;
    int selected_ = -1;
    std::unique_ptr<DropList> list_;
    Size dropBoxSize_;
    Color dropBkColor_{0xFFFFFFFF};
    Color dropBorderColor_{0xFFB4B4B4};
    int itemFont_ = -1;
    Color itemTextColor_;
    Color itemHotBkColor_{0xFFE5F3FF};
    Color itemSelectedBkColor_{0xFFCCE8FF};
    Color itemSelectedTextColor_;
    Edges itemTextPadding_{4, 0, 4, 0};
    bool showArrow_ = true;
};

}  // namespace uikit
