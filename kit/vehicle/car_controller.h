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
#include "kit/vehicle/car_drive_state.h"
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
    float EngineRPM() const { return drive_.engineRpm; }
    float TargetRPM() const { return drive_.targetRpm; }
    float EngineLoad() const { return drive_.engineLoad; }  ///< about −1..1
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorque() const { return drive_.maxMotorTorque; }  ///< N·m per drive wheel
    float CutOffTimer() const { return drive_.cutOffTimer; }        ///< s
    bool InCutOff() const { return drive_.inCutOff; }
    float CurrentAcceleration() const { return drive_.currentAcceleration; }
    float CurrentTurbo() const { return drive_.currentTurbo; }  ///< 0..1
    float CurrentBrake() const { return drive_.currentBrake; }  ///< 0..1
    float BoostAmount() const { return drive_.boostAmount; }    ///< s left
    bool InBoost() const { return drive_.inBoost; }
    float EngineHealth() const;        ///< 0..1
    float CurrentMotorTorque() const;  ///< torque-curve factor with turbo and boost

    // Steering.
    SteerConfig Steer;
    float PrevSteerAngle() const { return drive_.prevSteerAngle; }  ///< degrees
    float CurrentSteerAngle() const {
        return drive_.currentSteerAngle;
    }  ///< degrees, positive right
    const std::vector<engine::Ref<Wheel>>& SteeringWheels() const { return steeringWheels_; }
    /// Control source's hand brake, unless blocked.
    bool InHandBrake() const;

    // Gearbox.
    GearboxConfig Gearbox;
    engine::Event<int> OnChangeGearAction;
    int CurrentGear() const { return drive_.currentGear; }  ///< −1 reverse, 0 neutral, 1..N
    /// Raises OnChangeGearAction when the gear differs; starts no shift timer.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return drive_.currentGear + 1; }
    bool InChangeGear() const { return drive_.changeGearTimer > 0; }
    float ChangeGearTimer() const { return drive_.changeGearTimer; }  ///< s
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
    /// The same with the steering input the step has already read.
    void HelpAngularVelocity(float horizontal);
    void SteerWheelStep();

    bool blockControl_ = false;  ///< derived classes only: ignore every control value

    CarDriveState drive_;  ///< run-time state; Engine, Gearbox and Steer are its settings

    // Set up from the wheels and the gearbox when the car is created.
    float steerWheelStartXAngle_ = 0;
    std::vector<engine::Ref<Wheel>> steeringWheels_;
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
