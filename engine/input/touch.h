#pragma once
// One finger on the screen, as the frame sees it.

#include "engine/core/math.h"
#include "engine/input/input_codes.h"

namespace engine {

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       ///< pixels, origin bottom-left
    Vec2 deltaPosition{0, 0};  ///< pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
