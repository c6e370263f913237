// Points, sizes, rectangles and edge insets in logical pixels (integers).
// A Rect holds its four edges; right and bottom are exclusive.
#pragma once

#include <algorithm>

namespace uikit {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// Four edge widths: used for insets, paddings and nine-slice corners.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Rect fromSize(int x, int y, int width, int height) {
        return Rect{x, y, x + width, y + height};
    }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool intersects(const Rect& o) const { return !intersection(o).empty(); }
    Rect intersection(const Rect& o) const {
        return Rect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                    std::min(bottom, o.bottom)};
    }
    // The smallest rectangle holding both; an empty side is ignored.
    Rect unite(const Rect& o) const {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                    std::max(bottom, o.bottom)};
    }
    Rect deflate(const Edges& e) const {
        return Rect{left + e.left, top + e.top, std::max(left + e.left, right - e.right),
                    std::max(top + e.top, bottom - e.bottom)};
    }
    Rect offset(int dx, int dy) const { return Rect{left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace uikit
