// Reflection of the car's inline settings records.

#include "engine/core/reflect.h"
#include "kit/vehicle/engine_config.h"
#include "kit/vehicle/gearbox_config.h"
#include "kit/vehicle/steer_config.h"

namespace Torvek {

// Each string key repeats its field's name exactly. A new setting needs a line here as well as its
// declaration, or the reflector does not see it.
void EngineConfig::reflect(engine::Reflector& r) {
    r("MaxMotorTorque", MaxMotorTorque);
    r("MotorTorqueFromRpmCurve", MotorTorqueFromRpmCurve);
    r("MaxRPM", MaxRPM);
    r("MinRPM", MinRPM);
    r("RPMEngineToRPMWheelsFast", RPMEngineToRPMWheelsFast);
    r("RPMEngineToRPMWheelsSlow", RPMEngineToRPMWheelsSlow);
    r("CutOffRPM", CutOffRPM);
    r("TargetCutOffRPM", TargetCutOffRPM);
    r("CutOffTime", CutOffTime);
    // Switches and tuning values are bound independently; nothing here checks one against another
    // or clamps a range.
    r("EnableTurbo", EnableTurbo);
    r("TurboIncreaseSpeed", TurboIncreaseSpeed);
    r("TurboDecreaseSpeed", TurboDecreaseSpeed);
    r("TurboAdditionalTorque", TurboAdditionalTorque);
    r("EnableBoost", EnableBoost);
    r("BoostAmount", BoostAmount);
    r("BoostAdditionalPower", BoostAdditionalPower);
    r("ProbabilityBackfire", ProbabilityBackfire);
    r("RPMToNextGear", RPMToNextGear);
    r("RPMToPrevGearDiff", RPMToPrevGearDiff);
}

void GearboxConfig::reflect(engine::Reflector& r) {
    r("ChangeUpGearTime", ChangeUpGearTime);
    r("ChangeDownGearTime", ChangeDownGearTime);
    r("AutomaticGearBox", AutomaticGearBox);
    r("MaxForwardSlipToBlockChangeGear", MaxForwardSlipToBlockChangeGear);
    r("GearsRatio", GearsRatio);
    r("MainRatio", MainRatio);
    // The key shares the field's spelling, so changing one means changing the other and any
    // content that uses it.
    r("ReversGearRatio", ReversGearRatio);
}

// Binds all twelve fields of the struct in declaration order, which makes a forgotten one easy to
// spot.
void SteerConfig::reflect(engine::Reflector& r) {
    r("MaxSteerAngle", MaxSteerAngle);
    r("EnableSteerLimit", EnableSteerLimit);
    r("SteerLimitCurve", SteerLimitCurve);
    // This curve and the next take the same angle as input and differ only in turning direction,
    // so swapping their keys would load cleanly but reverse the steering response.
    r("SteerChangeSpeedToVelocity", SteerChangeSpeedToVelocity);
    r("SteerChangeSpeedFromVelocity", SteerChangeSpeedFromVelocity);
    r("MaxVelocityAngleForHelp", MaxVelocityAngleForHelp);
    r("MinSpeedForHelp", MinSpeedForHelp);
    r("HelpDriftIntensity", HelpDriftIntensity);
    r("HandBrakeAngularHelpCurve", HandBrakeAngularHelpCurve);
    r("AngularHelperCurve", AngularHelperCurve);
    // These last two form another such pair, both read by yaw rate: one for steering with the
    // rotation, the other against it.
    r("PositiveChangeIntensity", PositiveChangeIntensity);
    r("OppositeChangeIntensity", OppositeChangeIntensity);
}

}  // namespace Torvek
