// A container that shows one child (page) at a time; every page gets the
// whole content box.
#pragma once

#include "uikit/Container.h"

namespace uikit {

class TabLayout : public Container {
  public:
    TabLayout() : Container("TabLayout") {}

    // The shown page's index (-1 when there are no pages).
    int currentIndex() const;
    // Shows page `index`. Returns false (and changes nothing) when out of range.
    bool selectItem(int index);

    bool showsChild(const Control* child) const override;
    bool setAttribute(const std::string& name, const std::string& value) override;

  protected:
    int layoutChildren(const Rect& content) override;

  private:
    int selected_ = 0;
};

}  // namespace uikit
