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
//      contact velocity like static friction: sideways up to the tyre's
//      grip, along the wheel only as far as brake and rolling resistance
//      can hold (an unbraked car rolls down a slope);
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

/// What a wheel's pose is made of at the end of the last step. Only a
/// drawn wheel asks for its pose, so the pose is worked out from these when
/// asked, not after every step.
struct WheelPoseInputs {
    Vec3 bodyRows[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  ///< the body's rotation, world
    Vec3 bodyOrigin{0, 0, 0};                           ///< m, the body's centre of mass, world
    Vec3 mount{0, 0, 0};        ///< m, centre at full compression, body frame
    Vec3 up{0, 1, 0};           ///< suspension axis, body frame
    Quat rotation{1, 0, 0, 0};  ///< the wheel object's rotation in the body frame
    float extension = 0;        ///< m, the suspension's travel out
    float steer = 0;            ///< degrees
    float spin = 0;             ///< degrees
};

/// What the vehicle solver keeps for a wheel between steps; it writes it
/// through WheelCollider::solverState() and reads the settings through the
/// wheel's accessors.
struct WheelColliderState {
    float angularVelocity = 0;  ///< rad/s
    float spinAngle = 0;        ///< degrees, for the pose
    float compression = 0;      ///< m
    float sprungMass = 0;       ///< kg
    bool grounded = false;
    WheelHit hit;
    WheelPoseInputs poseInputs;  ///< as of the last step
    bool poseValid = false;      ///< a step has set the inputs
    // The pose from poseInputs, worked out at the first read after a step.
    mutable bool poseStale = false;
    mutable Vec3 posePosition{0, 0, 0};  ///< m, world, the wheel's centre
    mutable Quat poseRotation{1, 0, 0, 0};
};

/// How many sub-steps a body's wheels take per physics step.
struct WheelSubsteps {
    bool set = false;             ///< a wheel configured them
    float speedThreshold = 5.0f;  ///< m/s
    int below = 5;                ///< sub-steps under the threshold
    int above = 1;                ///< sub-steps over it
};

class WheelCollider : public Collider {
public:
    // Inputs, read every step.
    float motorTorque() const { return motorTorque_; }
    // A non-finite torque or angle is refused (taken as none): it would spin
    // the wheel to NaN and pass that on to the body.
    void setMotorTorque(float nm) { motorTorque_ = std::isfinite(nm) ? nm : 0.0f; }
    float brakeTorque() const { return brakeTorque_; }
    /// A `parking` brake (the hand brake) works the wheel directly, past the
    /// anti-lock assist, so it can lock the wheel.
    void setBrakeTorque(float nm, bool parking = false) {
        brakeTorque_ = nm > 0 && std::isfinite(nm) ? nm : 0.0f;
        parkingBrake_ = parking;
    }
    bool parkingBrake() const { return parkingBrake_; }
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
    /// Rolling resistance coefficient of the tyre on a reference surface:
    /// the drag force is coefficient × surface factor × load.
    float rollingResistance() const { return rollingResistance_; }
    void setRollingResistance(float c) { rollingResistance_ = c < 0 ? 0 : c; }
    /// Multiplies the tyre's rolling resistance on the surface it is on.
    float surfaceRollingFactor() const { return surfaceRollingFactor_; }
    void setSurfaceRollingFactor(float f) { surfaceRollingFactor_ = f < 0 ? 0 : f; }
    /// Anti-lock: the brake torque is held below what locks the wheel.
    bool antiLock() const { return antiLock_; }
    void setAntiLock(bool on) { antiLock_ = on; }
    /// Traction control: the motor torque is held below what spins the wheel.
    bool tractionControl() const { return tractionControl_; }
    void setTractionControl(bool on) { tractionControl_ = on; }
    /// Local offset of the wheel centre from the object, m.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    /// Sub-steps of the body's wheels: `stepsBelow` under `speedThreshold`
    /// (m/s), `stepsAbove` over it. One setting per body; any wheel sets it.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    // Results of the last step.
    float rpm() const { return state_.angularVelocity * 60.0f / (2.0f * kPi); }  ///< signed
    float angularVelocity() const { return state_.angularVelocity; }             ///< rad/s
    bool isGrounded() const { return state_.grounded; }
    bool getGroundHit(WheelHit& hit) const;
    /// The wheel's centre and rotation (steer and spin included), world,
    /// as of the last step. Worked out at the first read after a step: not
    /// for several threads at once.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    /// kg of the body this wheel's spring carries.
    float sprungMass() const { return state_.sprungMass; }
    /// m, 0 fully extended .. suspensionDistance fully compressed.
    float compression() const { return state_.compression; }

    // The vehicle solver's and physics backend's view: settings through the
    // accessors above, the state it keeps through this.
    const WheelColliderState& state() const { return state_; }
    WheelColliderState& solverState() { return state_; }
    const WheelSubsteps& substeps() const { return substeps_; }

    void describeShape(ShapeDesc& out) const override { out.kind = ShapeKind::None; }
    void reflect(Reflector& r) override;

private:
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
    float rollingResistance_ = 0.012f;   ///< dimensionless, force per load
    float surfaceRollingFactor_ = 1.0f;  ///< dimensionless
    bool antiLock_ = false;
    bool tractionControl_ = false;
    bool parkingBrake_ = false;  ///< the brake torque is the hand brake's

    WheelColliderState state_;
    WheelSubsteps substeps_;
};

}  // namespace engine
