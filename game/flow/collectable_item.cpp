/*
 * Turns a touched pick-up into a coin burst at the same place on the screen. The item's world
 * position is projected through the main camera to pixels, handed to the scene's
 * CollectingEffectController, and the object is destroyed whether or not a controller was found.
 */
#include "game/flow/collectable_item.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"
#include "game/flow/collecting_effect_controller.h"

#include <glm/mat4x4.hpp>

void CollectableItem::reflect(engine::Reflector& r) {
    r("_quantity", _quantity);
}

void CollectableItem::onVolumeEntered(engine::Collider&) {
    engine::World& w = *world();
    // Two colliders of one car can enter in the same step: pay once.
    if (gameObject().destroyed()) return;
    engine::Vec3 screen{0, 0, 0};
    if (engine::Camera* cam = engine::Camera::main(w)) {
        const engine::CameraSettings s = cam->settings();
        const float aspect = engine::RenderWorld::of(w).aspect();
        const glm::vec4 clip = engine::cameraProjectionMatrix(s, aspect) *
                               engine::cameraViewMatrix(s) *
                               glm::vec4(transform().position(), 1.0f);
        // Clip coordinates divided by w run from -1 to 1 across the view: 0.5 on a 1000 pixel wide
        // screen gives 750. A point behind the camera has no usable w, so screen stays at zero.
        const engine::Vec2 size = engine::UISystem::of(w).screenSize();
        if (clip.w > 1e-6f)
            screen = {(clip.x / clip.w * 0.5f + 0.5f) * size.x,
                      (clip.y / clip.w * 0.5f + 0.5f) * size.y, clip.w};
    }
    if (CollectingEffectController* effect = CollectingEffectController::_instance(w))
        effect->CollectItemAtPosition(_quantity, screen);
    w.destroy(&gameObject());
}
