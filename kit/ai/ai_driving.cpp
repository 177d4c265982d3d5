/*
 * Turns plain numbers into driving decisions and keeps no state between calls. The results can be
 * chained: an angle gives a turn factor, that gives a target speed, an aim function lowers it
 * behind a car ahead, and a pedal function compares the aim with the present speed. The sideways
 * line is a separate pair, with DesiredOffset choosing the goal and StepOffset moving towards it.
 */
#include "kit/ai/ai_driving.h"

#include "kit/core/extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Torvek {

float AIDriving::SignedAngleFlat(const engine::Vec3& localPoint) {
    const float x = localPoint.x;
    const float z = localPoint.z;
    // The general form below, with forward being (0, 0, 1) and the height
    // dropped, comes to these few terms, to the bit, for any point of
    // numbers: its products with 0 and 1 add nothing, and its sign is x's.
    if (std::isfinite(x) && std::isfinite(z)) {
        const float length = std::sqrt(x * x + z * z);
        if (length < 1e-15f) return 0;
        // Rounding can push the quotient just past 1, where acos would return NaN; hence the
        // clamp.
        const float a = std::acos(MathExtentions::Clamp(z / length, -1, 1)) * 57.29578f;
        return x < 0 ? -a : a;
    }
    const engine::Vec3 p(x, 0, z);
    const engine::Vec3 f = engine::vec::forward;
    const float denom = std::sqrt(engine::vec::sqrMagnitude(f) * engine::vec::sqrMagnitude(p));
    if (denom < 1e-15f) return 0;
    const float cosine = MathExtentions::Clamp(glm::dot(f, p) / denom, -1, 1);
    const float a = std::acos(cosine) * 57.29578f;
    const float side = glm::dot(engine::vec::up, glm::cross(f, p));
    return side < 0 ? -a : a;
}

float AIDriving::TurnFactor(float angle, float lookAngle) {
    return MathExtentions::AbsClamp(1 - MathExtentions::Abs(angle) / lookAngle);
}

float AIDriving::TargetSpeed(float turnFactor, float minSpeed, float topSpeed, float maxSpeed) {
    // With min 5, top 30, max 20 and a factor of 0.8 the blend is 25, which the clamp cuts to 20.
    return MathExtentions::Clamp(minSpeed + turnFactor * (topSpeed - minSpeed), minSpeed, maxSpeed);
}

float AIDriving::RaceAheadAim(float target, float aheadSpeed, float aggressiveness, float distance,
                              float hitDistance) {
    // Target 30, car ahead at 20 and aggressiveness 0.5 give h1 = 25; at 7 m with a hit distance
    // of 10 the second blend is half way, so h2 = 27.5.
    const float h1 = aheadSpeed + (target - aheadSpeed) * MathExtentions::Clamp(aggressiveness);
    const float h2 = h1 + (target - h1) * MathExtentions::Clamp((distance - 2) / hitDistance);
    return std::min(target, h2);
}

float AIDriving::BlockedAheadAim(float target, float aheadSpeed, float distance, float brake) {
    constexpr float kGap = 2;  // m left between the two cars
    const float room = std::max(distance - kGap, 0.0f);
    const float u = std::max(aheadSpeed, 0.0f);
    // From v² = u² + 2as: 10 m/s ahead, 6 m away and braking at 8 leave 4 m of room, so √164,
    // about 12.8 m/s.
    return std::min(target, std::sqrt(u * u + 2 * std::max(brake, 0.0f) * room));
}

float AIDriving::StopSightDistance(float speed, float brake, float lookInterval, float margin) {
    const float v = std::max(speed, 0.0f);
    // No braking means no stopping distance, and the division below would fail on 0.
    if (brake <= 0) return std::numeric_limits<float>::infinity();
    // At 20 m/s, brake 8, interval 0.5 and margin 5 this is 25 + 10 + 5 = 40 m.
    return v * v / (2 * brake) + v * std::max(lookInterval, 0.0f) + std::max(margin, 0.0f);
}

float AIDriving::DriftAheadAim(float target, float aheadSpeed, float distance, float hitDistance) {
    return std::min(
        target, aheadSpeed + (target - aheadSpeed) * MathExtentions::Clamp(distance / hitDistance));
}

float AIDriving::SpeedRatio(float aim, float speed) {
    if (aim <= 0 && speed <= 0) return 0;
    // At standstill the quotient is +inf: full throttle, as authored.
    return aim / speed - 1;
}

float AIDriving::Pedal(float aim, float speed) {
    return MathExtentions::Clamp(SpeedRatio(aim, speed), -1, 1);
}

float AIDriving::RacePedal(float aim, float speed) {
    // Below this aim the band is taken of this speed instead, so a crawl
    // behind a stopped car still gets a gentle pedal.
    constexpr float kBandFloor = 5;  // m/s
    if (aim <= 0 && speed <= 0) return 0;
    // An aim of 20 gives a band of 1 m/s: speed 19.5 yields 0.5 and speed 21 yields −1.
    const float band = RacePedalBand * std::max(aim, kBandFloor);
    return MathExtentions::Clamp((aim - speed) / band, -1, 1);
}

float AIDriving::DesiredOffset(const Rays& rays, float current, float offsetToTargetPoint,
                               float zoneLeft, float zoneRight) {
    if (rays.LeftCorner && rays.RightCorner) {
        // With both corners blocked it moves away from the nearer hit; a tie goes left.
        if (offsetToTargetPoint != 0)
            return rays.LeftCornerDistance < rays.RightCornerDistance ? zoneRight : -zoneLeft;
        return -zoneLeft;
    }
    if (rays.LeftCorner) return zoneRight;
    if (rays.RightCorner) return -zoneLeft;
    if (rays.Centre) return current > 0 ? zoneRight : -zoneLeft;
    // Returns to the centre line only if the flank it would move towards is clear: shifted right,
    // it needs the left one free.
    if ((!rays.LeftFlank && current > 0) || (!rays.RightFlank && current < 0)) return 0;
    return current;
}

float AIDriving::StepOffset(float current, float desired, float step, float zoneLeft,
                            float zoneRight) {
    const float moved = engine::mathf::moveTowards(current, desired, step);
    // Clamping comes last, so if the zone has shrunk below the current shift, the result lands on
    // its edge even when that exceeds one step.
    return MathExtentions::Clamp(moved, -zoneLeft, zoneRight);
}

}  // namespace Torvek
