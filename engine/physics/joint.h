#pragma once
// Base of the joints. A joint sits on an object with a RigidBody and ties
// it to `connectedBody`, or to the world when that is empty. Both joint
// kinds run on one six-axis Bullet constraint; the subclasses say which
// axes are locked, limited or free. A joint whose force or torque goes past
// its break values is removed in the same step, and the components of its
// object that implement JointBreakListener are told once.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

#include <array>
#include <limits>

namespace engine {

class RigidBody;
class Joint;
class Reflector;

namespace detail {
struct JointRecord;
}

/// Implemented by components that want to hear that a joint on their object broke.
class JointBreakListener {
public:
    virtual ~JointBreakListener() = default;
    virtual void onJointBroken(Joint& joint, float breakForce) = 0;
};

enum class JointMotion { Locked, Limited, Free };

/// One axis of the six-axis constraint, as a subclass describes it.
struct JointAxis {
    JointMotion motion = JointMotion::Locked;
    float low = 0, high = 0;  ///< m or rad, when limited
    float bounce = 0;         ///< restitution at the limits, 0..1
    float limitSpring = 0;    ///< N/m; 0 makes the limit hard
    float limitDamper = 0;    ///< N·s/m
    bool spring = false;      ///< a spring towards `target` inside the range
    float stiffness = 0;      ///< N/m or N·m/rad
    float damping = 0;        ///< N·s/m or N·m·s/rad
    float target = 0;         ///< m or rad
};

/// Axes 0..2 linear along (axis, secondaryAxis, their cross), 3..5 angular about them.
using JointAxes = std::array<JointAxis, 6>;

class Joint : public Component {
public:
    ~Joint() override;

    RigidBody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(RigidBody* body);
    /// Local to this object, m.
    const Vec3& anchor() const { return anchor_; }
    void setAnchor(const Vec3& a);
    /// Local to the connected body's object, or world when there is none.
    const Vec3& connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(const Vec3& a);
    /// When on, the connected anchor is placed where the anchor is at creation.
    bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool on);
    /// Primary axis, local to this object.
    const Vec3& axis() const { return axis_; }
    void setAxis(const Vec3& a);
    const Vec3& secondaryAxis() const { return secondaryAxis_; }
    void setSecondaryAxis(const Vec3& a);
    float breakForce() const { return breakForce_; }
    void setBreakForce(float newtons) { breakForce_ = newtons; }
    float breakTorque() const { return breakTorque_; }
    void setBreakTorque(float newtonMetres) { breakTorque_ = newtonMetres; }
    /// Whether the two joined bodies collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    bool broken() const { return broken_; }
    /// Force and torque the joint applied to this body in the last step (N, N·m).
    const Vec3& currentForce() const { return currentForce_; }
    const Vec3& currentTorque() const { return currentTorque_; }

    /// Raised once when the joint breaks, with the force that broke it (N).
    Event<float> jointBroken;

    void onCreated() override;
    void onRemoved() override;

    virtual void describeAxes(JointAxes& axes) const = 0;

    // Engine bookkeeping.
    detail::JointRecord* record() const { return record_; }
    void setRecord(detail::JointRecord* r) { record_ = r; }
    void reportForces(const Vec3& force, const Vec3& torque);
    void markBroken(float force);

protected:
    void markDirty();
    void reflectJoint(Reflector& r);

private:
    detail::JointRecord* record_ = nullptr;
    Ref<RigidBody> connectedBody_;
    Vec3 anchor_{0, 0, 0};
    Vec3 connectedAnchor_{0, 0, 0};
    bool autoConnectedAnchor_ = true;
    Vec3 axis_{1, 0, 0};
    Vec3 secondaryAxis_{0, 1, 0};
    float breakForce_ = std::numeric_limits<float>::infinity();   ///< N
    float breakTorque_ = std::numeric_limits<float>::infinity();  ///< N·m
    bool enableCollision_ = false;
    bool broken_ = false;
    Vec3 currentForce_{0, 0, 0};
    Vec3 currentTorque_{0, 0, 0};
};

}  // namespace engine
