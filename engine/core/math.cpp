/*
 * Implements the vector, rotation, scalar and transform operations as free functions; the only
 * state carried between calls is the velocity a caller hands to smoothDamp. Angles are degrees at
 * the interface and radians inside the trigonometry. Many functions catch degenerate input before
 * they divide, giving zero, identity or the target instead. Larger operations rest on smaller
 * ones: Euler rotations go through angleAxis, and the angle steppers through deltaAngle or
 * rot::angle, so a changed threshold there reaches them too.
 */
#include "engine/core/math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <limits>

namespace engine {

Color lerp(const Color& a, const Color& b, float t) {
    t = mathf::clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

namespace vec {

Vec3 project(const Vec3& v, const Vec3& onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    // An onNormal shorter than about 0.00035 counts as no direction; projectOnPlane then returns v
    // unchanged.
    if (sq < std::numeric_limits<float>::epsilon()) return zero;
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - project(v, planeNormal);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float sq = glm::dot(d, d);
    // The zero test also guards the division below. A negative maxDelta never snaps and moves away
    // from target.
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    return current + d / std::sqrt(sq) * maxDelta;
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = angle(from, to);
    Vec3 c = glm::cross(from, to);
    // From forward to right about up, the cross product is +y, so the result is +90.
    return glm::dot(axis, c) < 0.0f ? -a : a;
}

bool approxEqual(const Vec3& a, const Vec3& b) {
    return sqrMagnitude(a - b) < 1e-10f;
}

}  // namespace vec

namespace rot {

Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = vec::normalized(axis);
    if (n == vec::zero) return identity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(float x, float y, float z) {
    // Applied z first, then x, then y: q = qy · qx · qz.
    return angleAxis(y, vec::up) * angleAxis(x, vec::right) * angleAxis(z, vec::forward);
}

Quat euler(const Vec3& d) {
    return euler(d.x, d.y, d.z);
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-6 rounds to exactly 360
    // here, which the next test turns into 0.
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 eulerAngles(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Vec3 f = q * vec::forward;
    Vec3 u = q * vec::up;
    Vec3 r = q * vec::right;
    // Pitch from atan2, not asin: asin loses most of its precision near ±90°.
    float cosPitch = std::sqrt(r.y * r.y + u.y * u.y);
    // cosPitch is never negative, so pitch stays within ±90° before wrapping: euler(100, 0, 0)
    // reads back as about (80, 180, 180), the same rotation.
    float x = std::atan2(-f.y, cosPitch);
    // Roll from how far right and up tilt out of level. Looking straight up
    // or down it is undefined; it is read as 0 and the yaw takes it all.
    float z = cosPitch > 1e-5f ? std::atan2(r.y, u.y) : 0.0f;
    // Yaw from the frame with that roll taken out: (cos y, 0, -sin y). This
    // stays exact near ±90° pitch, where yaw and roll turn about one axis.
    float cz = std::cos(z), sz = std::sin(z);
    float y = std::atan2(-(cz * r.z - sz * u.z), cz * r.x - sz * u.x);
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = vec::normalized(forwardIn);
    if (f == vec::zero) return identity;
    Vec3 r = glm::cross(upIn, f);
    if (vec::sqrMagnitude(r) < 1e-12f) {
        // Up is parallel to forward: any right will do, pick a stable one.
        r = glm::cross(std::abs(f.y) < 0.9f ? vec::up : vec::right, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    // The columns are the images of x, y and z, so the order right, up, forward matters.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = vec::normalized(from), b = vec::normalized(to);
    if (a == vec::zero || b == vec::zero) return identity;
    // glm::rotation needs unit vectors, hence the normalising above.
    return glm::rotation(a, b);
}

Quat inverse(const Quat& q) {
    return glm::inverse(q);
}

float angle(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // Both q and -q are one rotation, hence the abs above. Differences under about 0.16° read as
    // 0, which rotateTowards relies on to finish exactly on its target.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat lerp(const Quat& a, const Quat& bIn, float t) {
    t = mathf::clamp01(t);
    // Flipping the sign keeps the rotation but blends along the shorter arc.
    Quat b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
    Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t);
    return glm::normalize(r);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, mathf::clamp01(t));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    // With 90° to go and maxDegrees 30, t is 1/3.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / a));
}

bool approxEqual(const Quat& a, const Quat& b) {
    return glm::dot(a, b) > 0.999999f;
}

}  // namespace rot

namespace mathf {

float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float repeat(float t, float length) {
    // floor makes negatives wrap upwards: repeat(-30, 360) is 330. The clamp absorbs rounding, so
    // the result can equal length.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // From 350 to 10 gives 20; from 10 to 350, 340 becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The result is not wrapped: from 350 towards 20 by at most 20 gives 370.
    return moveTowards(current, current + d, maxDelta);
}

float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // With length 3, t = 4 gives 3 - |4 - 3| = 2, on the way back down.
    return length - std::abs(t - length);
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// The caller must keep velocity between calls, as each step reads and rewrites it.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Critically damped spring, the usual closed-form approximation.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // Kept because target is moved below when the distance is clamped, and the overshoot test
    // needs the real one.
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step passed the real target from the side it started on; it then lands there
    // exactly.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = (out - original) / deltaTime;
    }
    return out;
}

}  // namespace mathf

Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // Points are scaled first, then rotated, then translated.
    Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace engine
