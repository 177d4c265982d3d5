#pragma once
// Components that react to pointers (mouse or fingers) over UI elements
// implement this next to Component. The event system finds the nearest
// object, from the element under the pointer up through its parents, that
// has a handler, and calls every handler component on it.
//
// Per pointer: enter when it comes over the object, exit when it leaves (a
// finger also leaves when it lifts), down where it is pressed, up on the
// object it was pressed on, and click when it is released over that same
// object. Exit and up also reach handlers that were switched off meanwhile,
// so nothing stays "pressed".

#include "engine/core/math.h"

namespace engine {

struct PointerEvent {
    int pointerId = 0;         ///< finger id, or kMousePointerId
    Vec2 position{0, 0};       ///< screen pixels, origin bottom-left
    Vec2 pressPosition{0, 0};  ///< where the pointer went down
};

inline constexpr int kMousePointerId = -1;

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerEnter(const PointerEvent& /*e*/) {}
    virtual void onPointerExit(const PointerEvent& /*e*/) {}
    virtual void onPointerDown(const PointerEvent& /*e*/) {}
    virtual void onPointerUp(const PointerEvent& /*e*/) {}
    virtual void onPointerClick(const PointerEvent& /*e*/) {}
};

}  // namespace engine
