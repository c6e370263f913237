// Input events as the hosts deliver them to a window, in logical pixels and
// without any host constants.
#pragma once

#include <cstdint>

#include "uikit/Geometry.h"

namespace uikit {

enum class Key {
    Other,
    Character,  // a printable key with a modifier (Ctrl+A): see KeyEvent::character
    Tab,
    Enter,
    Space,
    Escape,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
};

enum Modifier : uint32_t {
    kShift = 1,
    kControl = 2,
    kAlt = 4,
};

struct KeyEvent {
    Key key = Key::Other;
    uint32_t modifiers = 0;
    char32_t character = 0;  // lower-case letter for Key::Character
};

enum class MouseButton { Left, Middle, Right };

enum class Cursor { Arrow, Hand, Text };

}  // namespace uikit
