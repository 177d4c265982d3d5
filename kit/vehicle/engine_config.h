#pragma once
// Engine tuning of a car, authored inline on the CarController.

#include "engine/core/curve.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct EngineConfig {
    float MaxMotorTorque =
        150;  ///< N·m, whole engine at curve value 1, split over the drive wheels
    engine::Curve MotorTorqueFromRpmCurve;  ///< thousands of rpm → torque factor
    float MaxRPM = 7000;                    ///< rpm, upper clamp of the target speed
    float MinRPM = 700;                     ///< rpm, idle; lower clamp of the target speed
    float RPMEngineToRPMWheelsFast = 15;    ///< 1/s, approach rate revving up under throttle
    float RPMEngineToRPMWheelsSlow = 4;     ///< 1/s, approach rate otherwise
    float CutOffRPM = 6800;                 ///< rpm that trips the rev limiter
    float TargetCutOffRPM = 6400;           ///< rpm the limiter pulls down to
    float CutOffTime = 0.1f;                ///< s, limiter duration
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3;        ///< 1/s, build-up rate
    float TurboDecreaseSpeed = 10;       ///< 1/s, decay rate
    float TurboAdditionalTorque = 0.2f;  ///< torque gain at full pressure (0.2 = +20 %)
    bool EnableBoost = false;
    float BoostAmount = 2;             ///< s of boost at creation
    float BoostAdditionalPower = 1;    ///< torque gain while boosting (1 = +100 %)
    float ProbabilityBackfire = 0.2f;  ///< 0..1, per upshift or limiter trip
    float RPMToNextGear = 6500;        ///< rpm, automatic upshift
    float RPMToPrevGearDiff = 500;     ///< rpm, downshift margin

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
