#pragma once
// A joint that turns about one axis, with optional limits and a spring.

#include "engine/physics/joint.h"
#include "engine/physics/physics_types.h"

namespace engine {

struct JointLimits {
    float min = 0;         ///< degrees
    float max = 0;         ///< degrees
    float bounciness = 0;  ///< 0..1

    void reflect(Reflector& r);
};

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;  ///< N·m/rad, N·m·s/rad, target in degrees

    /// Limits and spring are read when the joint is built; call after changing them.
    void apply() { markDirty(); }
    /// Angle about the axis from where it was built, degrees.
    float angle() const;

    void describeAxes(JointAxes& axes) const override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
