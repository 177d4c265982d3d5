#pragma once
// Turns the frame's pointers into UI pointer events: one pointer per finger,
// plus the mouse when it is not playing a finger. Each frame, for each
// pointer, the topmost raycast target under it (reverse draw order) picks
// the object that gets enter, exit, down, up and click (see PointerHandler).

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_handler.h"

#include <array>

namespace engine {

class GameObject;
class UIGraphic;
class UISystem;

class EventSystem {
public:
    static constexpr int kMaxPointers = Input::kMaxTouches + 1;

    void process(UISystem& ui, Input& input);
    /// The pointer (finger id or kMousePointerId) was over a UI element this frame.
    bool isPointerOverUI(int pointerId) const;
    /// The object a pointer is over, or null.
    GameObject* hovered(int pointerId) const;

    /// Nearest object at or above the graphic's with an active pointer handler.
    static GameObject* handlerObject(UIGraphic* graphic);

private:
    using Handler = void (PointerHandler::*)(const PointerEvent&);
    struct Pointer {
        int id = 0;
        bool used = false, seen = false, overUI = false;
        Vec2 pressPosition{0, 0};
        Ref<GameObject> hover, press;
    };

    Pointer* pointer(int id, bool create);
    void release(Pointer& p, Vec2 position, GameObject* target, bool click);
    void updateHover(Pointer& p, GameObject* target, const PointerEvent& e);
    static void send(GameObject* o, Handler h, const PointerEvent& e, bool evenIfOff);

    std::array<Pointer, kMaxPointers> pointers_{};
};

}  // namespace engine
