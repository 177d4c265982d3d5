#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

std::string str(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

void expectVec(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance)
        << "expected " << str(expected) << " got " << str(actual);
    EXPECT_NEAR(expected.y, actual.y, tolerance)
        << "expected " << str(expected) << " got " << str(actual);
    EXPECT_NEAR(expected.z, actual.z, tolerance)
        << "expected " << str(expected) << " got " << str(actual);
}

/// Largest angle in degrees between the two rotations' images of the three
/// axes (from the chord, which stays precise for tiny angles where acos does not).
float rotationError(const Quat& a, const Quat& b) {
    float worst = 0;
    for (const Vec3& axis : {vec::right, vec::up, vec::forward})
        worst = std::max(
            worst,
            2.0f * std::asin(std::min(1.0f, vec::distance(a * axis, b * axis) / 2.0f)) * kRad2Deg);
    return worst;
}

// Each Euler rotation is applied to a vector and compared with the result
// worked out by hand, one axis at a time: z first, then x, then y.
struct EulerCase {
    Vec3 degrees;
    Vec3 input;
    Vec3 expected;
};

TEST(RotEuler, AppliesZThenXThenY) {
    const EulerCase cases[] = {
        // Pitch 90 turns forward to down; the yaw after it leaves down alone.
        // (Yaw first would give right.)
        {{90, 90, 0}, vec::forward, {0, -1, 0}},
        // Roll 90 turns up to -x; the yaw then turns -x to forward.
        // (Yaw first would leave -x.)
        {{0, 90, 90}, vec::up, {0, 0, 1}},
        // Roll 90 turns right to up; the pitch then turns up to forward.
        // (Pitch first would leave up.)
        {{90, 0, 90}, vec::right, {0, 0, 1}},
        {{0, 90, 0}, vec::forward, {1, 0, 0}},
        {{0, -90, 0}, vec::forward, {-1, 0, 0}},
        {{-90, 0, 0}, vec::forward, {0, 1, 0}},
        {{0, 0, 90}, vec::right, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("euler " + str(c.degrees) + " applied to " + str(c.input));
        expectVec(c.expected, rot::euler(c.degrees) * c.input);
    }
}

struct ReadBackCase {
    Vec3 degrees;
    Vec3 expected;  ///< each 0..360
};

TEST(RotEuler, ReadsBackInZeroTo360) {
    const ReadBackCase cases[] = {
        {{30, 40, 50}, {30, 40, 50}},       {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},         {{0, 0, -45}, {0, 0, 315}},
        {{100, 0, 0}, {80, 180, 180}},      {{10, 400, 0}, {10, 40, 0}},
        {{-10, -20, -30}, {350, 340, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("euler " + str(c.degrees));
        Vec3 back = rot::eulerAngles(rot::euler(c.degrees));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        expectVec(c.expected, back, 1e-3f);
    }
}

TEST(RotEuler, RoundTripsIncludingNearStraightUpAndDown) {
    // Angles read back and applied again give the same rotation, also in the
    // last fraction of a degree before the pitch reaches ±90.
    const float pitches[] = {0,      45,      -60,    89.0f,  89.5f,  89.8f,  89.9f,
                             89.97f, 89.995f, 90,     -89.5f, -89.8f, -89.9f, -89.97f,
                             -90,    -89.99f, 270.2f, 91,     179,    -179};
    const float yaws[] = {0, 37, -120, 200};
    const float rolls[] = {0, 25, -70, 160};
    for (float x : pitches)
        for (float y : yaws)
            for (float z : rolls) {
                Quat q = rot::euler(x, y, z);
                Vec3 back = rot::eulerAngles(q);
                SCOPED_TRACE("euler " + str({x, y, z}) + " read back " + str(back));
                EXPECT_LT(rotationError(q, rot::euler(back)), 0.005f);
            }
}

TEST(RotAngleAxis, PositiveTurnAboutUpTurnsForwardToRight) {
    expectVec(vec::right, rot::angleAxis(90, vec::up) * vec::forward);
    expectVec(-vec::forward, rot::angleAxis(90, vec::up) * vec::right);
    // The axis need not be of unit length.
    expectVec(vec::right, rot::angleAxis(90, Vec3(0, 5, 0)) * vec::forward);
    // No axis, no rotation.
    expectVec(vec::forward, rot::angleAxis(90, vec::zero) * vec::forward);
}

struct LookCase {
    Vec3 forward;
    Vec3 up;
    Vec3 expectedRight;
    Vec3 expectedUp;
};

TEST(RotLookRotation, BuildsTheFrameFromForwardAndUp) {
    const float h = std::sqrt(0.5f);
    const LookCase cases[] = {
        {vec::forward, vec::up, vec::right, vec::up},
        {vec::right, vec::up, -vec::forward, vec::up},
        {-vec::forward, vec::up, -vec::right, vec::up},
        // Looking up and forward at 45°: up leans back.
        {{0, 1, 1}, vec::up, vec::right, {0, h, -h}},
        // Up need not be square to forward, nor of unit length.
        {vec::forward, {0, 3, 3}, vec::right, vec::up},
        // A sideways up rolls the frame.
        {vec::forward, vec::right, {0, -1, 0}, vec::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("forward " + str(c.forward) + " up " + str(c.up));
        Quat q = rot::lookRotation(c.forward, c.up);
        expectVec(vec::normalized(c.forward), q * vec::forward);
        expectVec(c.expectedRight, q * vec::right);
        expectVec(c.expectedUp, q * vec::up);
    }
    expectVec({315, 0, 0}, rot::eulerAngles(rot::lookRotation({0, 1, 1})), 1e-3f);
}

TEST(RotLookRotation, DegenerateInputsGiveAUsableRotation) {
    // Up parallel to forward: forward still holds and the result is a rotation.
    Quat q = rot::lookRotation(vec::up, vec::up);
    expectVec(vec::up, q * vec::forward);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    Quat none = rot::lookRotation(vec::zero);
    EXPECT_TRUE(rot::approxEqual(none, rot::identity));
}

struct AngleCase {
    Vec3 from, to;
    float degrees;
};

TEST(VecAngle, UnsignedBetweenDirections) {
    const AngleCase cases[] = {
        {vec::right, vec::up, 90},    {vec::right, vec::right, 0}, {vec::right, -vec::right, 180},
        {vec::right, {1, 1, 0}, 45},  {{2, 0, 0}, {0, 0, 5}, 90},  {vec::zero, vec::right, 0},
        {{1, 0, 0}, {-1, 0, 1}, 135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.from) + " to " + str(c.to));
        EXPECT_NEAR(vec::angle(c.from, c.to), c.degrees, 1e-3f);
    }
}

struct SignedCase {
    Vec3 from, to, axis;
    float degrees;
};

TEST(VecSignedAngle, PositiveAboutUpTurnsForwardTowardRight) {
    const SignedCase cases[] = {
        {vec::forward, vec::right, vec::up, 90},
        {vec::right, vec::forward, vec::up, -90},
        {vec::forward, {-1, 0, 1}, vec::up, -45},
        {vec::forward, {1, 0, 1}, vec::up, 45},
        {vec::forward, vec::right, -vec::up, -90},
        {vec::forward, vec::forward, vec::up, 0},
        // Pitching forward down is positive about right.
        {vec::forward, {0, -1, 0}, vec::right, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.from) + " to " + str(c.to) + " about " + str(c.axis));
        EXPECT_NEAR(vec::signedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f);
        // The sign matches the rotation that carries one onto the other.
        if (c.degrees != 0.0f) {
            Vec3 turned = rot::angleAxis(vec::signedAngle(c.from, c.to, c.axis), c.axis) * c.from;
            EXPECT_LT(vec::angle(turned, c.to), 1e-2f);
        }
    }
}

TEST(RotLerp, TakesTheShorterWayAndStaysNormalised) {
    Quat quarter = rot::angleAxis(90, vec::up);
    const float h = std::sqrt(0.5f);
    expectVec({h, 0, h}, rot::lerp(rot::identity, quarter, 0.5f) * vec::forward);
    // The same rotation written with the opposite sign: still the short way round.
    Quat flipped = -quarter;
    expectVec({h, 0, h}, rot::lerp(rot::identity, flipped, 0.5f) * vec::forward);
    for (float t : {0.1f, 0.33f, 0.5f, 0.9f})
        EXPECT_NEAR(glm::length(rot::lerp(rot::identity, rot::euler(170, 20, 0), t)), 1.0f, 1e-5f);
    // t is clamped.
    EXPECT_TRUE(rot::approxEqual(rot::lerp(rot::identity, quarter, 2.0f), quarter));
    EXPECT_TRUE(rot::approxEqual(rot::lerp(rot::identity, quarter, -1.0f), rot::identity));
}

TEST(RotApproxEqual, DotAbove0_999999) {
    Quat q = rot::euler(10, 20, 30);
    EXPECT_TRUE(rot::approxEqual(q, q));
    // dot = cos(θ/2): 0.1° apart gives 1 − 3.8e-7 (equal); 0.2° gives 1 − 1.5e-6 (not).
    EXPECT_TRUE(rot::approxEqual(q, rot::angleAxis(0.1f, vec::up) * q));
    EXPECT_FALSE(rot::approxEqual(q, rot::angleAxis(0.2f, vec::up) * q));
    EXPECT_FALSE(rot::approxEqual(q, rot::euler(10, 21, 30)));
}

TEST(VecApproxEqual, SquaredDistanceBelow1e10) {
    EXPECT_TRUE(vec::approxEqual({1, 2, 3}, {1, 2, 3}));
    EXPECT_TRUE(vec::approxEqual(vec::zero, {9e-6f, 0, 0}));
    EXPECT_FALSE(vec::approxEqual(vec::zero, {1.1e-5f, 0, 0}));
    // The distance counts, not each axis alone.
    EXPECT_TRUE(vec::approxEqual(vec::zero, {7e-6f, 7e-6f, 0}));
    EXPECT_FALSE(vec::approxEqual(vec::zero, {8e-6f, 8e-6f, 0}));
}

TEST(Mathf, ApproximatelyIsRelative) {
    struct Case {
        float a, b;
        bool equal;
    };
    const Case cases[] = {
        {1, 1, true},
        {1, 1.0000001f, true},
        {1, 1.00001f, false},
        {1000, 1000.0001f, true},
        {1000, 1000.01f, false},
        {0, 1e-40f, true},
        {0, 1e-30f, false},
        {-5, -5.000001f, true},
        {-5, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mathf::approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 2, 3, 2}, {5, 0, 2, 3}, {5, 5, 1, 5}, {-1, -4, 1, -2},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(mathf::moveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " → " << c.target << " by " << c.maxDelta;
    expectVec({3, 0, 0}, vec::moveTowards(vec::zero, {10, 0, 0}, 3));
    expectVec({0, 4, 0}, vec::moveTowards({0, 1, 0}, {0, 4, 0}, 10));
    expectVec({0, 3, 4}, vec::moveTowards(vec::zero, {0, 6, 8}, 5));
}

TEST(Mathf, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current, target, expected;
    };
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20},  {0, 180, 180},  {0, 190, -170},
        {720, 0, 0},    {-90, 90, 180}, {0, -181, 179}, {30, 30, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(mathf::deltaAngle(c.current, c.target), c.expected, 1e-4f)
            << c.current << " → " << c.target;
}

}  // namespace
