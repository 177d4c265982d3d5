#pragma once
// One candidate hinge of a body panel, in the panel's local space.

#include "engine/core/math.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct PartJoint {
    engine::Vec3 hingeAnchor{0, 0, 0};  ///< m, panel-local
    engine::Vec3 hingeAxis{1, 0, 0};    ///< panel-local
    bool useLimits = false;
    float minLimit = 0;    ///< degrees
    float maxLimit = 0;    ///< degrees
    float bounciness = 0;  ///< 0..1
    bool useSpring = false;
    float springTargetPosition = 0;  ///< degrees
    float springForce = 0;           ///< N·m/rad
    float springDamper = 0;          ///< N·m·s/rad

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
