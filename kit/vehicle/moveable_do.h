#pragma once
// A damageable part that collisions can push out of place.

#include "kit/vehicle/damageable_object.h"

namespace Torvek {

class MoveableDO : public DamageableObject {
public:
    /// Adds the displacement to the part's local position, m.
    virtual void MoveObject(const engine::Vec3& damageVelocity);
};

}  // namespace Torvek
