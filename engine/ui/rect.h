#pragma once
// An axis-aligned rectangle: its lower-left corner and its size.

#include "engine/core/math.h"

namespace engine {

struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};

    Vec2 max() const { return min + size; }
    Vec2 centre() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
