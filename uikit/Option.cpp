/*
 * Adds a selected state to Button. Markup sets the state, the group name, the selected-state
 * images and the selected text colour. A click first lets Button raise "click", then selects a
 * grouped option or toggles an ungrouped one through select(). select() clears every other
 * selected option with the same group name anywhere under the window's root, repaints, and raises
 * "selectchanged" for this option only. stateImage and currentTextColor fall back to Button's
 * choice when the option is not selected or no selected variant applies. CheckBox rejects the
 * group attribute, so its clicks toggle.
 */
#include "uikit/Option.h"

#include <functional>
#include <memory>

#include "uikit/Container.h"
#include "uikit/Values.h"
#include "uikit/Window.h"

namespace uikit {
namespace {

// Every option of `group` in the tree under `root`.
void forEachInGroup(Control* root, const std::string& group,
                    const std::function<void(Option*)>& visit) {
    // The whole tree is searched, so options with the same group name are exclusive even when they
    // sit in different containers.
    if (auto* option = dynamic_cast<Option*>(root)) {
        if (option->group() == group)
            visit(option);
    }
    if (auto* container = dynamic_cast<Container*>(root)) {
        for (int i = 0; i < container->count(); ++i)
            forEachInGroup(container->childAt(i), group, visit);
    }
}

}  // namespace

Option::Option(std::string className) : Button(std::move(className)) {}

bool Option::setAttribute(const std::string& name, const std::string& value) {
    Color c;
    if (name == "selected") {
        // Markup sets the flag directly rather than through select(). Loading therefore neither
        // clears the group's other options nor notifies, and two options marked selected in markup
        // both stay selected.
        selected_ = parseBool(value);  // markup state: no notification
        invalidate();
        return true;
    }
    if (name == "group") {
        group_ = value;
        return true;
    }
    if (name == "selectedimage")
        return setImageAttribute(value, selectedImage_);
    if (name == "selectedhotimage")
        return setImageAttribute(value, selectedHotImage_);
    if (name == "selectedpushedimage")
        return setImageAttribute(value, selectedPushedImage_);
    if (name == "selecteddisabledimage")
        return setImageAttribute(value, selectedDisabledImage_);
    // A colour that does not parse falls through to Button::setAttribute with the same name.
    if (name == "selectedtextcolor" && parseColor(value, c)) {
        selectedTextColor_ = c;
        return true;
    }
    return Button::setAttribute(name, value);
}

void Option::select(bool selected) {
    checkThread("Option::select");
    // Clicking an already-selected grouped option ends here, so it raises only "click", with no
    // repaint and no "selectchanged".
    if (selected == selected_)
        return;
    selected_ = selected;
    invalidate();
    // Only a selection clears the group, and only while the option is attached to a window that
    // has a root. The others are cleared through their fields, so they raise no "selectchanged" of
    // their own.
    if (selected && !group_.empty() && window() != nullptr && window()->root() != nullptr) {
        forEachInGroup(window()->root(), group_, [this](Option* other) {
            if (other != this && other->selected_) {
                other->selected_ = false;
                other->invalidate();
            }
        });
    }
    notify("selectchanged");
}

void Option::clicked() {
    // The token is taken before the handlers run. If a handler releases the window, the token
    // expires and the method returns without touching the destroyed option. A detached option has
    // no token, and an empty weak_ptr always reads as expired, so `attached` must guard the check.
    const std::weak_ptr<int> alive =
        window() != nullptr ? window()->aliveToken() : std::weak_ptr<int>();
    const bool attached = window() != nullptr;
    Button::clicked();  // "click" first: handlers read the state before the change
    if (attached && alive.expired())
        return;  // a handler released the window, and this option with it
    if (!group_.empty())
        select(true);
    else
        select(!selected_);
}

const ImageDesc& Option::stateImage() const {
    if (!selected_)
        return Button::stateImage();
    // A selected, disabled option with neither disabled image falls through to the pushed and hot
    // checks below.
    if (!isEffectivelyEnabled()) {
        if (!selectedDisabledImage_.empty())
            return selectedDisabledImage_;
        if (!disabledImage_.empty())
            return disabledImage_;
    }
    if (isPushed() && isHot()) {
        if (!selectedPushedImage_.empty())
            return selectedPushedImage_;
    }
    if (isHot() && !selectedHotImage_.empty())
        return selectedHotImage_;
    if (!selectedImage_.empty())
        return selectedImage_;
    return Button::stateImage();
}

// The selected colour applies only while the option is effectively enabled; a disabled selected
// option uses Button's colour.
Color Option::currentTextColor() const {
    if (selected_ && isEffectivelyEnabled() && !selectedTextColor_.isNone())
        return selectedTextColor_;
    return Button::currentTextColor();
}

bool CheckBox::setAttribute(const std::string& name, const std::string& value) {
    // Returning false reports the name as unknown, so a check box's group stays empty and
    // clicked() toggles it.
    if (name == "group")
        return false;  // a check box stands alone
    return Option::setAttribute(name, value);
}

}  // namespace uikit
