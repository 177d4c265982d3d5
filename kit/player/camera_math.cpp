/*
 * Stateless formulas that turn speeds, angles and directions into tilts, blend factors and eased
 * values; the two easing steps need the caller to pass the last result back in.
 */
#include "kit/player/camera_math.h"

#include "kit/core/extensions.h"

#include <cmath>

namespace Torvek {

float CameraMath::DownwardTilt(const engine::Vec3& w) {
    const float len = engine::vec::magnitude(w);
    if (len <= 0) return 0;
    // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. The
    // direction (0, -1, 1) gives 45.
    return std::asin(MathExtentions::Clamp(-w.y / len, -1.0f, 1.0f)) * engine::kRad2Deg;
}

float CameraMath::SlideLookIn(float velocityAngle, bool grounded, float multiplier) {
    const float a = MathExtentions::Abs(velocityAngle);
    if (!grounded || a <= 1 || a >= 120) return 0;
    return -velocityAngle * multiplier;
}

float CameraMath::WindFactor(float speed, float startSpeed, float maxSpeed) {
    if (startSpeed == maxSpeed) return 0;
    return MathExtentions::Clamp((speed - startSpeed) / (maxSpeed - startSpeed));
}

float CameraMath::WindPitch(float windFactor, float startPitch, float maxPitch) {
    return startPitch + windFactor * (maxPitch - startPitch);
}

float CameraMath::ShakeFactor(float speed, float minSpeed, float maxSpeed) {
    // Equal speeds would divide by zero: full shake from that speed on.
    if (maxSpeed == minSpeed) return speed >= minSpeed ? 1.0f : 0.0f;
    return MathExtentions::Clamp((speed - minSpeed) / (maxSpeed - minSpeed));
}

float CameraMath::FovStep(float fov, float goal, float changeSpeed, float dt) {
    // The clamp stops a long frame from overshooting: at speed 5, 0.1 s covers half the gap and
    // 0.3 s lands exactly on the goal.
    return fov + (goal - fov) * MathExtentions::Clamp(changeSpeed * dt);
}

float CameraMath::FollowRateStep(float rate, float goal, float dt) {
    return rate + (goal - rate) * MathExtentions::Clamp(dt * 5);
}

}  // namespace Torvek
