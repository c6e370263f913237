// A notification: what a control tells its window's code ("click", "link",
// "itemselect", "selectchanged", ...). Delivered synchronously on the UI
// thread; the sender lives at least as long as the delivery.
#pragma once

#include <string>

namespace uikit {

class Control;

struct Notification {
    std::string type;
    Control* sender = nullptr;
    int index = -1;          // "itemselect": the new selection
    int previous = -1;       // "itemselect": the old selection
    int linkIndex = -1;      // "link": which link of the text, from 0
    std::string linkTarget;  // "link": the target written in "{a target}"

    // The sender's name, or an empty text.
    const std::string& senderName() const;
};

}  // namespace uikit
