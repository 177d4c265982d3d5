#pragma once
// The records the collision damage passes around: one damage record per
// contact, and the largest damage collected for a part during a collision.

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Torvek {

class DamageableObject;

/// One contact's share of a collision, in world space.
struct DamageData {
    engine::Vec3 DamagePoint{0, 0, 0};    ///< m, world
    engine::Vec3 DamageForce{0, 0, 0};    ///< m/s (or impulse / 1000), points into the body
    engine::Vec3 SurfaceNormal{0, 0, 0};  ///< unit, points into the body
    float MassFactor = 1;                 ///< 0..1, how much the other body counts
};

/// Per part: the damage of a collision is the largest of its contacts, not their sum.
class DamageableObjectData {
public:
    DamageableObjectData() = default;
    explicit DamageableObjectData(Torvek::DamageableObject* part);

    engine::Ref<Torvek::DamageableObject> DamageableObject;

    /// Keeps the larger of the collected and the given damage.
    void TrySetMaxDamage(float damage) {
        if (damage > damage_) damage_ = damage;
    }
    /// Hands the collected damage to the part and starts over.
    void ApplyDamage();
    float Damage() const { return damage_; }

private:
    float damage_ = 0;
};

}  // namespace Torvek
