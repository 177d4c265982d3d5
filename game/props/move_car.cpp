/*
 * Moves the object forward by speed times frame time, setting its transform directly.
 */
#include "game/props/move_car.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

void StraightMover::onFrame() {
    const float dt = world()->time().deltaTime;
    transform().setPosition(transform().position() + transform().forward() * (speed_ * dt));
}
