#pragma once
// A moving body. Its colliders are the colliders on its object and on
// children that have no body of their own; together they form one
// compound shape. Bullet's body lives at the centre of mass; this component
// keeps the object's transform in step with it after every physics step.

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {

namespace detail {
struct BodyRecord;
class PhysicsBackend;
}  // namespace detail

class RigidBody : public Component {
public:
    ~RigidBody() override;

    /// Kinematic or not, a body exists to be moved.
    bool movesObject() const override { return true; }

    float mass() const { return mass_; }
    void setMass(float kg);
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic);
    Interpolation interpolation() const { return interpolation_; }
    void setInterpolation(Interpolation i) { interpolation_ = i; }

    /// Centre of mass in the object's local frame; by default the volume
    /// centre of the colliders.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia, kg·m².
    Vec3 inertiaTensor() const;

    Vec3 velocity() const;  ///< m/s, of the centre of mass
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  ///< rad/s, world axes
    void setAngularVelocity(const Vec3& w);
    /// Velocity of a world point moving with the body, m/s.
    Vec3 velocityAtPoint(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    /// Kinematic bodies: where to be at the end of the next step; moving
    /// bodies push what they meet.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onCreated() override;
    void onRemoved() override;
    void reflect(Reflector& r) override;

    // Engine bookkeeping.
    detail::BodyRecord* record() const { return record_; }
    void setRecord(detail::BodyRecord* r) { record_ = r; }

private:
    friend class detail::PhysicsBackend;
    void markDirty();
    void applyForce(const Vec3& force, const Vec3* worldPoint, ForceMode mode);

    detail::BodyRecord* record_ = nullptr;
    float mass_ = 1.0f;          ///< kg
    float drag_ = 0.0f;          ///< 1/s, linear velocity loss rate
    float angularDrag_ = 0.05f;  ///< 1/s
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool customCenterOfMass_ = false;
    Vec3 centerOfMass_{0, 0, 0};  ///< m, local, when custom
    Interpolation interpolation_ = Interpolation::None;
    // Kept until Bullet's body exists.
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
