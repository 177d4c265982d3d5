#pragma once
// Steering and assist tuning of a car, authored inline on the CarController.

#include "engine/core/curve.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct SteerConfig {
    float MaxSteerAngle = 25;  ///< degrees, before each wheel's SteerPercent
    bool EnableSteerLimit = true;
    engine::Curve SteerLimitCurve;               ///< speed m/s → steering factor 0..1
    engine::Curve SteerChangeSpeedToVelocity;    ///< |slide − steer| degrees → degrees/s
    engine::Curve SteerChangeSpeedFromVelocity;  ///< same input, turning away from the slide
    float MaxVelocityAngleForHelp = 120;         ///< degrees; drift help only below
    float MinSpeedForHelp = 1.5f;                ///< m/s; drift help above, spin help below
    float HelpDriftIntensity = 0.8f;             ///< counter-steer per degree of slide
    engine::Curve HandBrakeAngularHelpCurve;     ///< yaw rate rad/s → yaw help
    engine::Curve AngularHelperCurve;            ///< |slide| degrees → yaw help gain
    engine::Curve PositiveChangeIntensity;       ///< |yaw rate| → gain steering with the rotation
    engine::Curve OppositeChangeIntensity;       ///< |yaw rate| → gain steering against it

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
