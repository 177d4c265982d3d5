/*
 * Presents a hinge to the six-axis constraint as one turning axis with everything else locked, and
 * reads its angle back. Components hold degrees while the constraint works in radians, so both
 * directions convert here.
 */
#include "engine/physics/hinge_joint.h"

#include "engine/core/reflect.h"
#include "engine/physics/physics_backend.h"

namespace engine {

void JointLimits::reflect(Reflector& r) {
    r("min", min);
    r("max", max);
    r("bounciness", bounciness);
}

void JointSpring::reflect(Reflector& r) {
    r("spring", spring);
    r("damper", damper);
    r("targetPosition", targetPosition);
}

void HingeJoint::describeAxes(JointAxes& axes) const {
    // A default JointAxis is Locked, so resetting all six leaves only the first angular axis,
    // index 3, to open up.
    for (JointAxis& a : axes) a = JointAxis{};
    JointAxis& hinge = axes[3];
    hinge.motion = useLimits ? JointMotion::Limited : JointMotion::Free;
    hinge.low = limits.min * kDeg2Rad;
    hinge.high = limits.max * kDeg2Rad;
    hinge.bounce = limits.bounciness;
    if (useSpring) {
        hinge.spring = true;
        hinge.stiffness = spring.spring;
        hinge.damping = spring.damper;
        hinge.target = spring.targetPosition * kDeg2Rad;
    }
}

float HingeJoint::angle() const {
    const detail::JointRecord* r = record();
    if (!r || !r->constraint) return 0;
    // getAngle() returns what the last calculateTransforms() worked out, so refresh it first.
    r->constraint->calculateTransforms();
    return r->constraint->getAngle(0) * kRad2Deg;
}

void HingeJoint::reflect(Reflector& r) {
    reflectJoint(r);
    r("useLimits", useLimits);
    r("limits", limits);
    r("useSpring", useSpring);
    r("spring", spring);
    if (r.loading()) apply();
}

}  // namespace engine
