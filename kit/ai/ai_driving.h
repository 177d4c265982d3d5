#pragma once
// The arithmetic of the AI drivers' decisions, apart from the components so
// that each rule can be checked on its own: turn angle, target speed, the
// aim behind a car ahead, the pedal law and the overtaking line.

#include "engine/core/math.h"

namespace Torvek {

struct AIDriving {
    /// Degrees from local forward to a local point with its height dropped,
    /// positive to the right; 0 for a point at the origin.
    static float SignedAngleFlat(const engine::Vec3& localPoint);

    /// 1 straight ahead, 0 at `lookAngle`, back to 1 at twice that.
    static float TurnFactor(float angle, float lookAngle);

    /// From `minSpeed` in the sharpest turn up to `topSpeed`, kept in minSpeed..maxSpeed.
    static float TargetSpeed(float turnFactor, float minSpeed, float topSpeed, float maxSpeed);

    /// The race driver's aim behind a car moving at `aheadSpeed`, `distance` m ahead:
    /// close to its speed when near, the own target once `hitDistance` + 2 m away.
    static float RaceAheadAim(float target, float aheadSpeed, float aggressiveness, float distance,
                              float hitDistance);
    /// The aim behind a car ahead that cannot be passed yet (the two overlap
    /// sideways): the speed from which braking at `brake` m/s² matches the
    /// other car's speed 2 m behind it, never above `target`.
    static float BlockedAheadAim(float target, float aheadSpeed, float distance, float brake);
    /// How far ahead the race driver must see a stopped car to stop for it
    /// from `speed`: the braking distance at `brake` m/s², plus the way run
    /// before the next look (`lookInterval` s) and `margin` m.
    static float StopSightDistance(float speed, float brake, float lookInterval, float margin);
    /// The drift driver's aim behind a car ahead.
    static float DriftAheadAim(float target, float aheadSpeed, float distance, float hitDistance);

    /// Speed error as a pedal, aim / speed − 1, before clamping. A car
    /// standing with an aim of 0 wants neither pedal (0 instead of 0/0).
    static float SpeedRatio(float aim, float speed);
    /// The combined pedal: −1 full brake .. 1 full throttle.
    static float Pedal(float aim, float speed);
    /// The race driver's pedal, which holds the aimed speed: full throttle
    /// until a few per cent below the aim, easing off over the last of
    /// them, and braking as hard as the excess above it asks, fully from
    /// `RacePedalBand` over. A car standing with an aim of 0 wants neither.
    static float RacePedal(float aim, float speed);
    /// Share of the aimed speed over which the race pedal goes from holding
    /// the speed to full throttle or full brake.
    static constexpr float RacePedalBand = 0.05f;

    /// Whether each ray saw something at its last cast.
    struct Rays {
        bool LeftCorner = false, RightCorner = false, Centre = false;
        float LeftCornerDistance = 0, RightCornerDistance = 0;  ///< m
        bool LeftFlank = false, RightFlank = false;
    };
    /// The sideways shift the race driver wants (m, positive right); the
    /// first matching rule wins, otherwise the current shift stays.
    static float DesiredOffset(const Rays& rays, float current, float offsetToTargetPoint,
                               float zoneLeft, float zoneRight);
    /// The shift after one step towards `desired`, at most `step`, kept in the zones.
    static float StepOffset(float current, float desired, float step, float zoneLeft,
                            float zoneRight);
};

}  // namespace Torvek
