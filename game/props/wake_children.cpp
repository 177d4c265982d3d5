/*
 * Activates the children on the first frame tick only; the flag blocks repeats.
 */
#include "game/props/wake_children.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

void WakeChildren::onFrame() {
    if (woken_) return;
    woken_ = true;
    for (engine::Transform* child : transform().children()) child->gameObject().setActive(true);
}
