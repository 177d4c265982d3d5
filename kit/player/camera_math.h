#pragma once
// The chase camera's small formulas, kept apart from the rig so each can be
// checked with hand-computed values.

#include "engine/core/math.h"

namespace Torvek {

struct CameraMath {
    /// Degrees the direction `w` points below the horizontal (−90..90); 0 for a zero vector.
    static float DownwardTilt(const engine::Vec3& w);
    /// Extra yaw in degrees while the car slides on the ground; 0 outside 1 < |angle| < 120.
    static float SlideLookIn(float velocityAngle, bool grounded, float multiplier);
    /// 0 at the start speed, 1 at the full speed; 0 when the two are equal.
    static float WindFactor(float speed, float startSpeed, float maxSpeed);
    static float WindPitch(float windFactor, float startPitch, float maxPitch);
    /// 0 at the start speed, 1 at full-shake speed, clamped.
    static float ShakeFactor(float speed, float minSpeed, float maxSpeed);
    /// One frame of easing of the field of view towards `goal`.
    static float FovStep(float fov, float goal, float changeSpeed, float dt);
    /// One frame of easing of the follow rate towards `goal` (at 5 per second).
    static float FollowRateStep(float rate, float goal, float dt);
};

}  // namespace Torvek
