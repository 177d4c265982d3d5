#pragma once
// What a car's controller changes from step to step, kept apart from its
// settings records (Engine, Gearbox, Steer) as the wheel keeps its state
// apart from its tyre settings: one record to read, copy or reset.

namespace Torvek {

struct CarDriveState {
    // Engine.
    float engineRpm = 0;       ///< rpm
    float targetRpm = 0;       ///< rpm the pedal asks for
    float engineLoad = 0;      ///< about −1..1
    float maxMotorTorque = 0;  ///< N·m per drive wheel
    float cutOffTimer = 0;     ///< s left in the rev limiter's cut
    bool inCutOff = false;
    float currentAcceleration = 0;  ///< 0..1, throttle after the limiter
    float currentTurbo = 0;         ///< 0..1
    float currentBrake = 0;         ///< 0..1
    float boostAmount = 0;          ///< s of boost left
    bool inBoost = false;

    // Steering.
    float prevSteerAngle = 0;     ///< degrees
    float currentSteerAngle = 0;  ///< degrees, positive right

    // Gearbox.
    int currentGear = 0;        ///< −1 reverse, 0 neutral, 1..N
    float changeGearTimer = 0;  ///< s left in a shift
};

}  // namespace Torvek
