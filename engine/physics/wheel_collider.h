#pragma once
// One wheel of a vehicle: a ray for the ground, a spring-damper for the
// suspension, friction curves for the tyre and a spinning wheel. It belongs
// to the nearest RigidBody above it and pushes that body; it has no Bullet
// shape of its own. The transform's position is the wheel's centre at full
// compression; the suspension travels down the body's local y.
//
// Each physics step, before Bullet's step:
//   1. one ray from the centre at full compression down by suspension
//      distance + radius, ignoring the car's own colliders;
//   2. the step is split into sub-steps; each one evaluates suspension and
//      tyre forces from a local copy of the body's velocity and spin,
//      integrates the wheel spin and that copy;
//   3. below a crawl speed with no motor torque, a hold impulse cancels the
//      contact velocity, like static friction;
//   4. the summed change goes to the Bullet body as impulses.

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_friction_curve.h"

#include <cmath>

namespace engine {

struct WheelHit {
    Vec3 point{0, 0, 0};  ///< m, on the ground
    Vec3 normal{0, 1, 0};
    Vec3 forwardDir{0, 0, 1};  ///< rolling direction on the ground plane
    Vec3 sidewaysDir{1, 0, 0};
    float forwardSlip = 0;   ///< positive when braking, negative when spinning
    float sidewaysSlip = 0;  ///< rad
    float force = 0;         ///< N, suspension force (the tyre load)
    Collider* collider = nullptr;
};

namespace detail {
class VehicleSolver;
class PhysicsBackend;
}  // namespace detail

class WheelCollider : public Collider {
public:
    // Inputs, read every step.
    float motorTorque() const { return motorTorque_; }
    // A non-finite torque or angle is refused (taken as none): it would spin
    // the wheel to NaN and pass that on to the body.
    void setMotorTorque(float nm) { motorTorque_ = std::isfinite(nm) ? nm : 0.0f; }
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float nm) { brakeTorque_ = nm > 0 && std::isfinite(nm) ? nm : 0.0f; }
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees) { steerAngle_ = std::isfinite(degrees) ? degrees : 0.0f; }

    // Settings, read every step.
    float radius() const { return radius_; }
    void setRadius(float m) { radius_ = m > 0.01f ? m : 0.01f; }
    float mass() const { return mass_; }
    void setMass(float kg) { mass_ = kg > 0.01f ? kg : 0.01f; }
    float wheelDampingRate() const { return dampingRate_; }
    void setWheelDampingRate(float r) { dampingRate_ = r < 0 ? 0 : r; }
    float suspensionDistance() const { return suspensionDistance_; }
    void setSuspensionDistance(float m) { suspensionDistance_ = m < 0 ? 0 : m; }
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void setForceAppPointDistance(float m) { forceAppPointDistance_ = m; }
    const JointSpring& suspensionSpring() const { return spring_; }
    void setSuspensionSpring(const JointSpring& s) { spring_ = s; }
    const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
    void setForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
    const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
    void setSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }
    /// Local offset of the wheel centre from the object, m.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    /// Sub-steps of the body's wheels: `stepsBelow` under `speedThreshold`
    /// (m/s), `stepsAbove` over it. One setting per body; any wheel sets it.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    // Results of the last step.
    float rpm() const { return angularVelocity_ * 60.0f / (2.0f * kPi); }  ///< signed
    float angularVelocity() const { return angularVelocity_; }             ///< rad/s
    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    /// The wheel's centre and rotation (steer and spin included), world.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    /// kg of the body this wheel's spring carries.
    float sprungMass() const { return sprungMass_; }
    /// m, 0 fully extended .. suspensionDistance fully compressed.
    float compression() const { return compression_; }

    void describeShape(ShapeDesc& out) const override { out.kind = ShapeKind::None; }
    void reflect(Reflector& r) override;

private:
    friend class detail::VehicleSolver;
    friend class detail::PhysicsBackend;

    float motorTorque_ = 0;               ///< N·m, positive drives forward
    float brakeTorque_ = 0;               ///< N·m, ≥ 0
    float steerAngle_ = 0;                ///< degrees, positive steers right
    float radius_ = 0.5f;                 ///< m
    float mass_ = 20.0f;                  ///< kg, for the wheel's inertia ½·m·r²
    float dampingRate_ = 0.25f;           ///< N·m·s/rad, spin loss
    float suspensionDistance_ = 0.3f;     ///< m of travel
    float forceAppPointDistance_ = 0.0f;  ///< m above the wheel's base where forces act
    JointSpring spring_{35000.0f, 4500.0f, 0.5f};
    WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    Vec3 center_{0, 0, 0};

    // State the solver keeps.
    float angularVelocity_ = 0;  ///< rad/s
    float spinAngle_ = 0;        ///< degrees, for the pose
    float compression_ = 0;      ///< m
    float sprungMass_ = 0;       ///< kg
    bool grounded_ = false;
    WheelHit hit_;
    Vec3 posePosition_{0, 0, 0};
    Quat poseRotation_{1, 0, 0, 0};
    bool poseValid_ = false;
    bool substepsSet_ = false;
    float substepThreshold_ = 5.0f;  ///< m/s
    int substepsBelow_ = 5;
    int substepsAbove_ = 1;
};

}  // namespace engine
