#pragma once
// One wheel of a vehicle. Wraps the wheel contact model on the same object:
// passes on the torques and steer angle the car computes, smooths the tyre
// slip, tracks a tyre temperature, picks up the surface friction under the
// tyre, places the visible wheel model, and as a damageable part bends when
// hit and falls off the car when destroyed.

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/physics/wheel_collider.h"
#include "kit/vehicle/ground_lookup_hint.h"
#include "kit/vehicle/moveable_do.h"

#include <vector>

namespace Torvek {

struct GroundConfig;
class GroundDetection;
class IGroundEntity;
class VehicleController;

class Wheel : public MoveableDO {
public:
    Wheel() { MaxDamage = std::numeric_limits<float>::infinity(); }

    float SteerPercent = 0;    ///< share of the car's steer angle; negative steers the other way
    bool DriveWheel = false;   ///< receives engine torque
    float MaxBrakeTorque = 0;  ///< N·m at full brake and at hand brake
    bool HandBrakeWheel = false;
    engine::Ref<engine::Transform> WheelView;     ///< the visible wheel model
    engine::Ref<engine::Transform> BrakeSupport;  ///< optional caliper: steers, does not spin
    float MaxVisualDamageAngle = 5;  ///< degrees of misalignment per full initial health of damage
    bool StopEmitFX = false;         ///< request to the wheel effects; never set by the wheel

    static constexpr float TemperatureChangeSpeed = 0.1f;  ///< 1/s

    float CurrentForwardSlip() const { return currentForwardSlip_; }    ///< smoothed |slip|
    float CurrentSidewaysSlip() const { return currentSidewaysSlip_; }  ///< smoothed |slip|, rad
    float SlipNormalized() const { return slipNormalized_; }            ///< 0..1 past the grip peak
    float WheelTemperature() const { return wheelTemperature_; }        ///< 0..1
    const engine::Vec3& HitPoint() const { return hitPoint_; }
    const engine::Vec3& LocalPositionOnAwake() const { return localPositionOnAwake_; }
    const engine::Vec3& Position() const { return position_; }
    const engine::Quat& Rotation() const { return rotation_; }
    VehicleController* Vehicle() const { return vehicle_.get(); }
    engine::WheelCollider* WheelContact() const { return wheelContact_.get(); }

    // The car asks these of every wheel every step: inline.
    float RPM() const {  ///< signed
        const engine::WheelCollider* c = wheelContact_.get();
        return c ? c->rpm() : 0.0f;
    }
    float Radius() const;  ///< m
    bool IsGrounded() const {
        if (IsDead()) return false;
        const engine::WheelCollider* c = wheelContact_.get();
        return c && c->isGrounded();
    }
    bool HasForwardSlip() const {
        const engine::WheelCollider* c = wheelContact_.get();
        return c && currentForwardSlip_ > c->forwardFriction().asymptoteSlip;
    }
    bool HasSideSlip() const {
        const engine::WheelCollider* c = wheelContact_.get();
        return c && currentSidewaysSlip_ > c->sidewaysFriction().asymptoteSlip;
    }
    float CurrentMaxSlip() const;
    engine::WheelHit GetHit() const { return hit_; }
    bool IsSteeringWheel() const { return !engine::mathf::approximately(SteerPercent, 0.0f); }

    const GroundConfig* CurrentGroundConfig() const { return currentGroundConfig_; }
    /// Applies the surface's stiffness to both friction curves; null keeps the friction.
    void SetCurrentGroundConfig(const GroundConfig* config);

    void SetMotorTorque(float motorTorque, bool forceSetTroque = false) {
        engine::WheelCollider* c = wheelContact_.get();
        if (c && (DriveWheel || forceSetTroque)) c->setMotorTorque(motorTorque);
    }
    void SetBrakeTorque(float brakeTorque) {  ///< 0..1 of MaxBrakeTorque
        if (engine::WheelCollider* c = wheelContact_.get())
            c->setBrakeTorque(brakeTorque * MaxBrakeTorque);
    }
    void SetHandBrake(bool handBrake);
    void SetSteerAngle(float steerAngle) {  ///< degrees, before SteerPercent
        engine::WheelCollider* c = wheelContact_.get();
        if (c && IsSteeringWheel()) c->setSteerAngle(SteerPercent * steerAngle);
    }

    void onCreated() override;
    void SetDamage(float damage) override;
    void onPhysicsStep() override;
    void onFrame() override;
    void onRemoved() override;

    void reflect(engine::Reflector& r) override;

protected:
    void DoDeath() override;
    const GroundConfig* DefaultGroundConfig() const;
    /// The ground entity of a touched object, as GroundDetection::GetGroundEntity.
    IGroundEntity* GroundEntityOf(engine::GameObject& go) const;
    /// The world's registered GroundDetection, or null while it has none.
    GroundDetection* Ground() const {
        if (GroundDetection* g = ground_.get()) return g;
        return FindGround();
    }
    GroundDetection* FindGround() const;  ///< Ground() once the kept one is gone
    void OnResetVehicle();
    /// The visible wheel and its caliper where the contact says; apart from
    /// onFrame, which for a car out of sight then costs little.
    [[gnu::noinline]] void PlaceViews(const engine::WheelCollider& c);
    /// The slip smoothing, normalisation and temperature of one step with a hit.
    void UpdateSlip(float forwardSlip, float sidewaysSlip);

    float currentForwardSlip_ = 0;
    float currentSidewaysSlip_ = 0;
    float slipNormalized_ = 0;
    float wheelTemperature_ = 0;
    engine::Vec3 hitPoint_{0, 0, 0};
    engine::Vec3 localPositionOnAwake_{0, 0, 0};
    const GroundConfig* currentGroundConfig_ = nullptr;
    float appliedStiffness_ = 0;     ///< the current surface's, as last applied
    float appliedRollingScale_ = 0;  ///< likewise
    std::vector<engine::Ref<engine::Transform>> viewChilds_;
    engine::Ref<engine::WheelCollider> wheelContact_;
    engine::Vec3 position_{0, 0, 0};
    engine::Quat rotation_{1, 0, 0, 0};
    engine::Ref<VehicleController> vehicle_;
    engine::WheelHit hit_;
    engine::Subscription resetSubscription_;
    // The world's GroundDetection, kept between steps instead of asked of
    // the world twice per step; while it lives it is the registered one (a
    // second one removes itself), and once destroyed it reads as absent.
    mutable engine::Ref<GroundDetection> ground_;
    mutable GroundLookupHint groundHint_;  ///< the road asked about last step

    friend class WheelTestAccess;
};

}  // namespace Torvek
