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
    bool CanConnectTrailer() const { return canConnectTrailer_; }
    TrailerController* ConnectedTrailer() const { return connectedTrailer_; }
    TrailerController* NearestTrailer() const { return nearestTrailer_; }

    // Cockpit steering wheel.
    float SteerWheelMaxAngle = 0;               ///< degrees at full steer
    engine::Ref<engine::Transform> SteerWheel;  ///< optional model
    float SteerWheelStartXAngle() const { return steerWheelStartXAngle_; }

    // Engine.
    EngineConfig Engine;
    engine::Ref<DamageableObject> EngineDamageableObject;  ///< optional
    engine::Event<> BackFireAction;
    float EngineRPM() const { return engineRpm_; }
    float TargetRPM() const { return targetRpm_; }
    float EngineLoad() const { return engineLoad_; }  ///< about −1..1
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorque() const { return maxMotorTorque_; }  ///< N·m per drive wheel
    float CutOffTimer() const { return cutOffTimer_; }        ///< s
    bool InCutOff() const { return inCutOff_; }
    float CurrentAcceleration() const { return currentAcceleration_; }
    float CurrentTurbo() const { return currentTurbo_; }  ///< 0..1
    float CurrentBrake() const { return currentBrake_; }  ///< 0..1
    float BoostAmount() const { return boostAmount_; }    ///< s left
    bool InBoost() const { return inBoost_; }
    float EngineHealth() const;        ///< 0..1
    float CurrentMotorTorque() const;  ///< torque-curve factor with turbo and boost

    // Steering.
    SteerConfig Steer;
    float PrevSteerAngle() const { return prevSteerAngle_; }        ///< degrees
    float CurrentSteerAngle() const { return currentSteerAngle_; }  ///< degrees, positive right
    const std::vector<engine::Ref<Wheel>>& SteeringWheels() const { return steeringWheels_; }
    /// Control source's hand brake, unless blocked.
    bool InHandBrake() const;

    // Gearbox.
    GearboxConfig Gearbox;
    engine::Event<int> OnChangeGearAction;
    int CurrentGear() const { return currentGear_; }  ///< −1 reverse, 0 neutral, 1..N
    /// Raises OnChangeGearAction when the gear differs; starts no shift timer.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return currentGear_ + 1; }
    bool InChangeGear() const { return changeGearTimer_ > 0; }
    float ChangeGearTimer() const { return changeGearTimer_; }  ///< s
    const std::vector<float>& AllGearsRatio() const { return allGearsRatio_; }
    const std::vector<engine::Ref<Wheel>>& DriveWheels() const { return driveWheels_; }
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

    bool blockControl_ = false;  ///< derived classes only: ignore every control value

    float engineRpm_ = 0;
    float targetRpm_ = 0;
    float engineLoad_ = 0;
    float maxMotorTorque_ = 0;
    float cutOffTimer_ = 0;
    bool inCutOff_ = false;
    float currentAcceleration_ = 0;
    float currentTurbo_ = 0;
    float currentBrake_ = 0;
    float boostAmount_ = 0;
    bool inBoost_ = false;
    float prevSteerAngle_ = 0;
    float currentSteerAngle_ = 0;
    float steerWheelStartXAngle_ = 0;
    std::vector<engine::Ref<Wheel>> steeringWheels_;
    int currentGear_ = 0;
    float changeGearTimer_ = 0;
    std::vector<float> allGearsRatio_;
    std::vector<engine::Ref<Wheel>> driveWheels_;

    bool canConnectTrailer_ = false;
    TrailerController* connectedTrailer_ = nullptr;
    TrailerController* nearestTrailer_ = nullptr;

private:
    ICarControl* carControl_ = nullptr;
    engine::Ref<engine::Component> carControlComponent_;  ///< liveness of a component control
    bool carControlIsComponent_ = false;
    engine::Random* random_ = &engine::Random::global();
};

}  // namespace Torvek
