#pragma once
// Vectors, rotations and colours in the game's frame: metres, x right, y up,
// z forward (left-handed). A positive rotation about y turns +z towards +x.
// Euler angles are degrees, applied z, then x, then y, and read back 0..360.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    bool operator==(const Color&) const = default;
};

Color lerp(const Color& a, const Color& b, float t);

namespace vec {

inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};

// The smallest ones are here in full: they run in every hot loop of the
// kit, and a call costs more than their work.
inline float magnitude(const Vec3& v) {
    return std::sqrt(glm::dot(v, v));
}
inline float sqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}
/// Zero for vectors shorter than 1e-5.
inline Vec3 normalized(const Vec3& v) {
    const float m = magnitude(v);
    return m > kEpsilon ? v / m : zero;
}
inline float distance(const Vec3& a, const Vec3& b) {
    return magnitude(a - b);
}
Vec3 project(const Vec3& v, const Vec3& onNormal);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 clampMagnitude(const Vec3& v, float maxLength);

/// Unsigned angle in degrees between two directions, 0..180.
float angle(const Vec3& from, const Vec3& to);
/// Angle in degrees from `from` to `to`, signed by the rotation about `axis`.
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Equal when the squared distance is below 1e-10.
bool approxEqual(const Vec3& a, const Vec3& b);

}  // namespace vec

namespace rot {

inline const Quat identity{1, 0, 0, 0};

/// Rotation from Euler angles in degrees (z, then x, then y).
Quat euler(float x, float y, float z);
Quat euler(const Vec3& degrees);
/// Euler angles in degrees, each 0..360.
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation that looks along `forward` with `up` as near to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec::up);
Quat fromToRotation(const Vec3& from, const Vec3& to);
Quat inverse(const Quat& q);
/// Angle in degrees between two rotations, 0..180.
float angle(const Quat& a, const Quat& b);
/// Normalised linear interpolation, t clamped to 0..1.
Quat lerp(const Quat& a, const Quat& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Equal when the dot product exceeds 0.999999.
bool approxEqual(const Quat& a, const Quat& b);

}  // namespace rot

/// Scalar helpers with the kit's semantics.
namespace mathf {

inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
/// t clamped to 0..1.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float inverseLerp(float a, float b, float v);  ///< clamped to 0..1; 0 when a == b
/// 1 for v >= 0, else -1.
inline float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}
float moveTowardsAngle(float current, float target, float maxDelta);
float deltaAngle(float current, float target);  ///< shortest signed difference, degrees
float repeat(float t, float length);
float pingPong(float t, float length);
float smoothStep(float from, float to, float t);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
/// |a − b| < max(1e-6 · max(|a|, |b|), 8 · smallest positive float).
inline bool approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                      std::numeric_limits<float>::min() * 8.0f);
}

}  // namespace mathf

Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace engine
