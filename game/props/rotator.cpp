/*
 * Adds a small turn each frame about the local axis whose index is the enum's value: 30 degrees/s
 * over 0.02 s gives 0.6.
 */
#include "game/props/rotator.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

void Rotator::reflect(engine::Reflector& r) {
    r("directionRotation", directionRotation)("rotationSpeed", rotationSpeed);
}

void Rotator::onFrame() {
    const float step = rotationSpeed * world()->time().deltaTime;
    engine::Vec3 e{0, 0, 0};
    e[static_cast<int>(directionRotation)] = step;
    transform().rotate(e, engine::Space::Self);
}
