#include "uikit/Label.h"

#include "uikit/Notification.h"
#include "uikit/Window.h"

namespace uikit {

Label::Label(std::string className) : Control(std::move(className)) {}

int Label::linkAt(Point p) {
    Window* w = window();
    if (w == nullptr || !textFormat_.html || text().empty())
        return -1;
    return textBlock_.linkAt(w->fonts(), textRect(), p);
}

bool Label::isInteractive() const {
    return textFormat_.html && !textBlock_.parsed().links.empty();
}

void Label::onMouseDown(Point p, MouseButton button) {
    pressedLink_ = button == MouseButton::Left ? linkAt(p) : -1;
}

void Label::onMouseUp(Point p, MouseButton button) {
    const int pressed = pressedLink_;
    pressedLink_ = -1;
    if (button != MouseButton::Left || pressed < 0 || linkAt(p) != pressed ||
        !isEffectivelyEnabled())
        return;
    Notification n;
    n.type = "link";
    n.linkIndex = pressed;
    n.linkTarget = textBlock_.parsed().links[static_cast<size_t>(pressed)].target;
    notify(n);
}

Cursor Label::cursorAt(Point p) {
    return linkAt(p) >= 0 ? Cursor::Hand : Cursor::Arrow;
}

RichEdit::RichEdit() : Label("RichEdit") {
    TextFormat f = textFormat_;
    f.multiline = true;
    f.valign = VAlign::Top;
    updateTextFormat(f);
}

}  // namespace uikit
