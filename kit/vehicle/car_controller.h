#pragma once
// The drivable car. Once per physics step it turns the six values of its
// control source into engine speed, gear, wheel torque, brakes and steering,
// in this order:
//   1. body state (speed, slide angle) of VehicleController;
//   2. engine: pedals, rev limiter, target speed, turbo, boost;
//   3. transmission: torque per drive wheel, shift timer, automatic shifts,
//      neutral and reverse;
//   4. brakes (service brake, hand brake);
//   5. steering with drift help, yaw assist and spin help;
//   6. the cockpit steering wheel.
// Trailer coupling has its members here and is completed with the trailer.

#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "kit/vehicle/engine_config.h"
#include "kit/vehicle/gearbox_config.h"
#include "kit/vehicle/steer_config.h"
#include "kit/vehicle/vehicle_controller.h"

#include <vector>

namespace Torvek {

class ICarControl;
class DamageableObject;
class TrailerController;

class CarController : public VehicleController {
public:
    // Trailer coupling.
    engine::LayerMask TrailerConnectorMask;                   ///< layers of coupling volumes
    engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< coupling point, a direct child
    engine::Event<> OnConnectTrailer;
    bool CanConnectTrailer() const { return _CanConnectTrailer; }
    TrailerController* ConnectedTrailer() const { return _ConnectedTrailer; }
    TrailerController* NearestTrailer() const { return _NearestTrailer; }

    // Cockpit steering wheel.
    float SteerWheelMaxAngle = 0;               ///< degrees at full steer
    engine::Ref<engine::Transform> SteerWheel;  ///< optional model
    float SteerWheelStartXAngle() const { return _SteerWheelStartXAngle; }

    // Engine.
    EngineConfig Engine;
    engine::Ref<DamageableObject> EngineDamageableObject;  ///< optional
    engine::Event<> BackFireAction;
    float EngineRPM() const { return _EngineRPM; }
    float TargetRPM() const { return _TargetRPM; }
    float EngineLoad() const { return _EngineLoad; }  ///< about −1..1
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorque() const { return _MaxMotorTorque; }  ///< N·m per drive wheel
    float CutOffTimer() const { return _CutOffTimer; }        ///< s
    bool InCutOff() const { return _InCutOff; }
    float CurrentAcceleration() const { return _CurrentAcceleration; }
    float CurrentTurbo() const { return _CurrentTurbo; }  ///< 0..1
    float CurrentBrake() const { return _CurrentBrake; }  ///< 0..1
    float BoostAmount() const { return _BoostAmount; }    ///< s left
    bool InBoost() const { return _InBoost; }
    float EngineHealth() const;        ///< 0..1
    float CurrentMotorTorque() const;  ///< torque-curve factor with turbo and boost

    // Steering.
    SteerConfig Steer;
    float PrevSteerAngle() const { return _PrevSteerAngle; }        ///< degrees
    float CurrentSteerAngle() const { return _CurrentSteerAngle; }  ///< degrees, positive right
    const std::vector<engine::Ref<Wheel>>& SteeringWheels() const { return _SteeringWheels; }
    /// Control source's hand brake, unless blocked.
    bool InHandBrake() const;

    // Gearbox.
    GearboxConfig Gearbox;
    engine::Event<int> OnChangeGearAction;
    int CurrentGear() const { return _CurrentGear; }  ///< −1 reverse, 0 neutral, 1..N
    /// Raises OnChangeGearAction when the gear differs; starts no shift timer.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return _CurrentGear + 1; }
    bool InChangeGear() const { return _ChangeGearTimer > 0; }
    float ChangeGearTimer() const { return _ChangeGearTimer; }  ///< s
    const std::vector<float>& AllGearsRatio() const { return _AllGearsRatio; }
    const std::vector<engine::Ref<Wheel>>& DriveWheels() const { return _DriveWheels; }
    void NextGear();
    void PrevGear();

    // Control source.
    ICarControl* CarControl() const;
    /// A component control is tracked and reads as absent once destroyed.
    void SetCarControl(ICarControl* control);

    /// The stream backfires are rolled from; the process-wide one by default.
    void SetRandom(engine::Random* random) {
        random_ = random ? random : &engine::Random::global();
    }

    void onCreated() override;
    void onPhysicsStep() override;
    void onVolumeEntered(engine::Collider& other) override;
    void onVolumeLeft(engine::Collider& other) override;
    void ResetVehicle() override;
    virtual void TryConnectDisconnectTrailer();

    void reflect(engine::Reflector& r) override;

protected:
    float HorizontalControl() const;
    /// Raises BackFireAction when a uniform draw is ≤ the probability.
    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);

    void EngineStep(float dt);
    void TransmissionStep(float dt);
    void BrakeStep();
    void SteeringStep(float dt);
    void HelpAngularVelocity();
    void SteerWheelStep();

    bool BlockControl = false;  ///< derived classes only: ignore every control value

    float _EngineRPM = 0;
    float _TargetRPM = 0;
    float _EngineLoad = 0;
    float _MaxMotorTorque = 0;
    float _CutOffTimer = 0;
    bool _InCutOff = false;
    float _CurrentAcceleration = 0;
    float _CurrentTurbo = 0;
    float _CurrentBrake = 0;
    float _BoostAmount = 0;
    bool _InBoost = false;
    float _PrevSteerAngle = 0;
    float _CurrentSteerAngle = 0;
    float _SteerWheelStartXAngle = 0;
    std::vector<engine::Ref<Wheel>> _SteeringWheels;
    int _CurrentGear = 0;
    float _ChangeGearTimer = 0;
    std::vector<float> _AllGearsRatio;
    std::vector<engine::Ref<Wheel>> _DriveWheels;

    bool _CanConnectTrailer = false;
    TrailerController* _ConnectedTrailer = nullptr;
    TrailerController* _NearestTrailer = nullptr;

private:
    ICarControl* carControl_ = nullptr;
    engine::Ref<engine::Component> carControlComponent_;  ///< liveness of a component control
    bool carControlIsComponent_ = false;
    engine::Random* random_ = &engine::Random::global();
};

}  // namespace Torvek
