/*
 * Shifts a part within its parent's space by the argument as it stands, with no time step, so
 * repeated calls add up.
 */
#include "kit/vehicle/moveable_do.h"

#include "engine/core/transform.h"

namespace Torvek {

void MoveableDO::MoveObject(const engine::Vec3& damageVelocity) {
    transform().setLocalPosition(transform().localPosition() + damageVelocity);
}

}  // namespace Torvek
