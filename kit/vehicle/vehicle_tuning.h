#pragma once
// Fixed tuning numbers of the car controller and the wheel: the feel every
// car shares, apart from the per-car settings records.

namespace Torvek::tuning {

/// rpm above the engine speed the free-revving engine aims for at full
/// throttle (no gear engaged, or the wheels turning against the gear).
inline constexpr float kFreeRevHeadroomRpm = 1000.0f;
/// rpm between target and engine speed at which the engine load reads ±1.
inline constexpr float kEngineLoadSpanRpm = 300.0f;
/// Engine rpm over which the drive torque fades out as the wheels catch up
/// with the engine; divided by the gear ratio it is a wheel rpm.
inline constexpr float kTorqueFadeEngineRpm = 400.0f;
/// Yaw rate (rad/s) per unit of the hand-brake help curve at full steering,
/// when the car pivots at low speed with throttle and brake pressed.
inline constexpr float kHandBrakePivotYawRate = 5.0f;
/// m/s at which the hand brake's turn help reaches its full strength.
inline constexpr float kHandBrakeHelpFullSpeed = 30.0f;

/// m/s: below it the wheel model takes kSubstepsSlow sub-steps per physics
/// step, above it kSubstepsFast (tyre forces are stiffest at low speed).
inline constexpr float kSubstepSpeedThreshold = 40.0f;
inline constexpr int kSubstepsSlow = 13;
inline constexpr int kSubstepsFast = 8;

}  // namespace Torvek::tuning
