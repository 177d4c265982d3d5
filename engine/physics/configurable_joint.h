#pragma once
// A joint with each of its six axes locked, limited or free.

#include "engine/physics/joint.h"

namespace engine {

struct SoftJointLimit {
    float limit = 0;       ///< m for the linear limit, degrees for angular ones
    float bounciness = 0;  ///< 0..1

    void reflect(Reflector& r);
};

struct SoftJointLimitSpring {
    float spring = 0;  ///< N/m; 0 makes the limit hard
    float damper = 0;  ///< N·s/m

    void reflect(Reflector& r);
};

class ConfigurableJoint : public Joint {
public:
    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    SoftJointLimit linearLimit;  ///< m, the same for each limited linear axis
    SoftJointLimitSpring linearLimitSpring;
    SoftJointLimit lowAngularXLimit;   ///< degrees, ≤ 0
    SoftJointLimit highAngularXLimit;  ///< degrees, ≥ 0
    SoftJointLimit angularYLimit;      ///< degrees, symmetric
    SoftJointLimit angularZLimit;      ///< degrees, symmetric

    /// Motions and limits are read when the joint is built; call after changing them.
    void apply() { markDirty(); }

    void describeAxes(JointAxes& axes) const override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
