/*
 * Shows one child page at a time. The stored index names the page; currentIndex falls back to 0
 * when that index is past the last page, and showsChild answers from currentIndex. Layout gives
 * every non-floating page the whole content box minus the page's own padding, whether the page is
 * shown or not.
 */
#include "uikit/TabLayout.h"

#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {

int TabLayout::currentIndex() const {
    if (count() == 0)
        return -1;
    // The stored index can exceed count(), because "selectedid" stores any non-negative value
    // without a range check.
    return selected_ < count() ? selected_ : 0;
}

bool TabLayout::selectItem(int index) {
    checkThread("TabLayout::selectItem");
    if (index < 0 || index >= count())
        return false;
    if (index == selected_)
        return true;
    Window* w = window();
    // Walking up the focused control's parents tells whether the focus lies inside the page being
    // hidden.
    if (w != nullptr && w->focusedControl() != nullptr) {
        // The focus cannot stay on a page that is no longer shown.
        Control* page = childAt(selected_);
        for (Control* c = w->focusedControl(); c != nullptr; c = c->parent()) {
            if (c == page) {
                w->setFocus(nullptr);
                break;
            }
        }
    }
    selected_ = index;
    needLayout();
    invalidate();
    return true;
}

bool TabLayout::showsChild(const Control* child) const {
    return indexOf(child) == currentIndex();
}

bool TabLayout::setAttribute(const std::string& name, const std::string& value) {
    int i = 0;
    if (name == "selectedid" && parseInt(value, i)) {
        // A negative id becomes 0. The value is not checked against count() here; currentIndex
        // handles an index past the end.
        selected_ = i < 0 ? 0 : i;
        needLayout();
        return true;
    }
    return Container::setAttribute(name, value);
}

int TabLayout::layoutChildren(const Rect& content) {
    for (int i = 0; i < count(); ++i) {
        Control* page = childAt(i);
        if (page->isFloat())
            continue;
        page->setPos(content.deflate(page->padding()));
    }
    // All pages overlap, so the used height is the content height rather than a sum.
    return content.height();
}

}  // namespace uikit
