/*
 * Translates the joint's per-axis settings into the six-entry array that describes it to the
 * physics side, and reflects those settings by name. Entries 0 to 2 are the linear x, y and z
 * axes, 3 to 5 the angular ones, whose limits turn from degrees into radians on the way.
 */
#include "engine/physics/configurable_joint.h"

#include "engine/core/reflect.h"

#include <span>

namespace engine {

namespace {
constexpr EnumEntry<JointMotion> kMotionNames[] = {
    {JointMotion::Locked, "Locked"},
    {JointMotion::Limited, "Limited"},
    {JointMotion::Free, "Free"},
};
}  // namespace

// The unnamed parameter only selects this overload by type.
inline auto enumEntries(JointMotion) {
    return std::span(kMotionNames);
}

void SoftJointLimit::reflect(Reflector& r) {
    r("limit", limit);
    r("bounciness", bounciness);
}

void SoftJointLimitSpring::reflect(Reflector& r) {
    r("spring", spring);
    r("damper", damper);
}

void ConfigurableJoint::describeAxes(JointAxes& axes) const {
    const JointMotion linear[3] = {xMotion, yMotion, zMotion};
    for (int i = 0; i < 3; ++i) {
        JointAxis& a = axes[i];
        a.motion = linear[i];
        // The absolute value keeps low ≤ high whatever the sign: a limit of 2 or −2 gives −2 to 2.
        a.low = -std::abs(linearLimit.limit);
        a.high = std::abs(linearLimit.limit);
        a.bounce = linearLimit.bounciness;
        a.limitSpring = linearLimitSpring.spring;
        a.limitDamper = linearLimitSpring.damper;
    }
    JointAxis& ax = axes[3];
    ax.motion = angularXMotion;
    // X alone has separate ends, so their signs are kept: −30 and 45 degrees become about −0.524
    // and 0.785 rad. Spring and damper are left as the caller passed them on all three angular
    // axes.
    ax.low = lowAngularXLimit.limit * kDeg2Rad;
    ax.high = highAngularXLimit.limit * kDeg2Rad;
    ax.bounce = lowAngularXLimit.bounciness;
    JointAxis& ay = axes[4];
    ay.motion = angularYMotion;
    ay.low = -std::abs(angularYLimit.limit) * kDeg2Rad;
    ay.high = std::abs(angularYLimit.limit) * kDeg2Rad;
    ay.bounce = angularYLimit.bounciness;
    JointAxis& az = axes[5];
    az.motion = angularZMotion;
    az.low = -std::abs(angularZLimit.limit) * kDeg2Rad;
    az.high = std::abs(angularZLimit.limit) * kDeg2Rad;
    az.bounce = angularZLimit.bounciness;
}

void ConfigurableJoint::reflect(Reflector& r) {
    reflectJoint(r);
    r("xMotion", xMotion);
    r("yMotion", yMotion);
    r("zMotion", zMotion);
    r("angularXMotion", angularXMotion);
    r("angularYMotion", angularYMotion);
    r("angularZMotion", angularZMotion);
    r("linearLimit", linearLimit);
    r("linearLimitSpring", linearLimitSpring);
    r("lowAngularXLimit", lowAngularXLimit);
    r("highAngularXLimit", highAngularXLimit);
    r("angularYLimit", angularYLimit);
    r("angularZLimit", angularZLimit);
}

}  // namespace engine
