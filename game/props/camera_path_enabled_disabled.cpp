/*
 * Switches the referenced object off in the first frame, and does nothing when no object is set.
 */
#include "game/props/camera_path_enabled_disabled.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

void Camera_path_Enabled_disabled::reflect(engine::Reflector& r) {
    r("Camera_path_object", Camera_path_object);
}

void Camera_path_Enabled_disabled::onFirstFrame() {
    if (engine::GameObject* o = Camera_path_object.get()) o->setActive(false);
}
