/*
 * Checks the arithmetic behind the AI drivers as plain functions, with no World or physics: the
 * angle to a point, the target speed for a turn, the pedals that hold a speed, the aim behind
 * another car, the overtaking line and the drift controls. Most tests are tables of inputs with
 * results worked out by hand. The angle is also compared bit for bit with a slower general formula
 * kept here as the reference. In the tables, left is negative and right is positive for angles and
 * offsets alike.
 */
#include "kit/ai/ai_driving.h"
#include "kit/ai/drift_ai_control.h"

#include "engine/core/random.h"
#include "kit/core/extensions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using engine::Vec3;
using Torvek::AIDriving;

namespace {

TEST(AIDriving, SignedAngleIsPositiveToTheRightAndIgnoresHeight) {
    EXPECT_NEAR(AIDriving::SignedAngleFlat(Vec3(1, 0, 1)), 45.0f, 1e-4f);
    EXPECT_NEAR(AIDriving::SignedAngleFlat(Vec3(-1, 5, 1)), -45.0f, 1e-4f);
    // Straight behind could be either sign; the rule is +180.
    EXPECT_NEAR(AIDriving::SignedAngleFlat(Vec3(0, 0, -3)), 180.0f, 1e-3f);
    EXPECT_EQ(AIDriving::SignedAngleFlat(Vec3(0, 7, 0)), 0.0f);  // straight above: no angle
}

// The angle as the general vector form works it out, for the comparison.
float GeneralSignedAngleFlat(const Vec3& localPoint) {
    const Vec3 p(localPoint.x, 0, localPoint.z);
    const Vec3 f = engine::vec::forward;
    // Since f has length 1, this is simply the length of p in the plane. It is computed in the
    // general form on purpose, because its rounding, underflow and overflow are part of what the
    // other version has to match.
    const float denom = std::sqrt(engine::vec::sqrMagnitude(f) * engine::vec::sqrMagnitude(p));
    // Stops a division by zero for points straight above or below. A NaN length fails this
    // comparison and carries on, so it ends as a NaN angle and not as 0.
    if (denom < 1e-15f) return 0;
    // Rounding can push the ratio slightly past 1, where acos would give NaN.
    const float cosine = MathExtentions::Clamp(glm::dot(f, p) / denom, -1, 1);
    const float a = std::acos(cosine) * 57.29578f;
    // The cross product's height works out to p.x, so points on the left get the minus sign. With
    // x at zero nothing is flipped, which is why straight behind stays positive.
    const float side = glm::dot(engine::vec::up, glm::cross(f, p));
    return side < 0 ? -a : a;
}

// Compares bits and not values, so 0.0 and -0.0 count as different and no rounding slack is
// allowed. NaN is the exception: its bits may vary, so it is enough that both sides give one.
void expectSameAngle(const Vec3& p) {
    const float expected = GeneralSignedAngleFlat(p);
    const float actual = AIDriving::SignedAngleFlat(p);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << p.x << ", " << p.z;
    } else {
        EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(actual))
            << p.x << ", " << p.z << ": " << expected << " vs " << actual;
    }
}

TEST(AIDriving, SignedAngleGivesTheGeneralFormsBits) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Crossed with themselves these give 256 points: signed zeros, denormals, infinities, NaN, and
    // sizes whose squares leave the normal float range. For example, 2e19 squared is 4e38, above
    // the float maximum of about 3.4e38, so the length becomes infinite and the cosine of a finite
    // point falls to 0, or 90 degrees.
    const float edges[] = {0.0f, -0.0f, tiny,  -tiny,  1e-20f, -1e-20f, 1e-7f, 0.5f,
                           -1,   3,     1e19f, -2e19f, 1e30f,  inf,     -inf,  nan};
    for (float x : edges)
        for (float z : edges) expectSameAngle(Vec3(x, 9, z));
    // The seed is fixed, so a failure comes back with the same points on the next run.
    engine::Random random(3);
    for (int i = 0; i < 5000; ++i)
        expectSameAngle(Vec3(random.range(-80.0f, 80.0f), random.range(-5.0f, 5.0f),
                             random.range(-80.0f, 80.0f)));
}

// Target speed on a free road, MinSpeed 6, MaxSpeed 80, limit 40.
struct TurnCase {
    float angle;
    float expected;
};
class RaceTargetSpeed : public ::testing::TestWithParam<TurnCase> {};

// The speed runs from 6 to 40 with the turn factor: 15 degrees gives 23, which is 6 plus half of
// 34, and 30 degrees gives the minimum. At 60 and 120 degrees it is back at the limit, so the
// slowing is centred on the given angle and doesn't grow with sharper ones. Left and right turns
// give the same speed.
TEST_P(RaceTargetSpeed, FollowsTheTurnAngle) {
    const float k = AIDriving::TurnFactor(GetParam().angle, 30);
    EXPECT_NEAR(AIDriving::TargetSpeed(k, 6, 40, 80), GetParam().expected, 1e-4f)
        << GetParam().angle;
}

INSTANTIATE_TEST_SUITE_P(Cases, RaceTargetSpeed,
                         ::testing::Values(TurnCase{0, 40}, TurnCase{15, 23}, TurnCase{-15, 23},
                                           TurnCase{30, 6}, TurnCase{-30, 6}, TurnCase{60, 40},
                                           TurnCase{120, 40}));

TEST(AIDriving, TargetSpeedStaysBetweenMinAndMax) {
    // The road limit of 150 is above MaxSpeed, so MaxSpeed wins.
    EXPECT_EQ(AIDriving::TargetSpeed(1, 6, 150, 80), 80.0f);
    EXPECT_EQ(AIDriving::TargetSpeed(1, 6, 0, 80), 6.0f);  // a limit below MinSpeed
}

struct PedalCase {
    const char* what;
    float aim, speed, expected;
};
class Pedals : public ::testing::TestWithParam<PedalCase> {};

// The rows fit aim / speed - 1, clamped to -1..1. For aim 40 at speed 50 that is 0.8 - 1 = -0.2,
// and at half the aimed speed it already reaches full throttle. At a standstill the quotient is
// unbounded, so the clamp gives 1.
TEST_P(Pedals, AreTheSpeedErrorClamped) {
    EXPECT_NEAR(AIDriving::Pedal(GetParam().aim, GetParam().speed), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pedals,
                         ::testing::Values(PedalCase{"full_throttle_below_half", 40, 20, 1},
                                           PedalCase{"light_brake_above", 40, 50, -0.2f},
                                           PedalCase{"standstill", 40, 0, 1},
                                           PedalCase{"half_brake_at_twice", 20, 40, -0.5f},
                                           PedalCase{"proportional", 30, 25, 0.2f},
                                           PedalCase{"full_brake_for_zero_aim", 0, 10, -1},
                                           // 0/0 would be undefined: stand still, no pedal.
                                           PedalCase{"zero_aim_at_standstill", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

class RacePedal : public ::testing::TestWithParam<PedalCase> {};

// Here the error is divided by a narrow band and then clamped. For aim 40 the band is 2 m/s, so
// 39.5 gives 0.5 / 2 = 0.25. For aim 1 it is 5 % of 5, or 0.25 m/s, so 0.9 gives 0.1 / 0.25 = 0.4.
// The floor on the band also keeps a zero aim from dividing by zero. At 36 m/s this gives full
// throttle, where Pedal would give only 0.11.
TEST_P(RacePedal, HoldsTheAimedSpeed) {
    EXPECT_NEAR(AIDriving::RacePedal(GetParam().aim, GetParam().speed), GetParam().expected, 1e-5f);
}

// The band is 5 % of the aim (of 5 m/s for aims below that).
INSTANTIATE_TEST_SUITE_P(Cases, RacePedal,
                         ::testing::Values(PedalCase{"full_throttle_at_ninety_per_cent", 40, 36, 1},
                                           PedalCase{"full_throttle_at_the_band", 40, 38, 1},
                                           PedalCase{"easing_off_near_the_aim", 40, 39.5f, 0.25f},
                                           PedalCase{"nothing_at_the_aim", 40, 40, 0},
                                           PedalCase{"braking_just_above", 40, 41, -0.5f},
                                           PedalCase{"full_brake_at_the_band", 40, 42, -1},
                                           PedalCase{"standstill", 40, 0, 1},
                                           PedalCase{"crawl_band_is_of_five_m_s", 1, 0.9f, 0.4f},
                                           PedalCase{"full_brake_for_zero_aim", 0, 10, -1},
                                           PedalCase{"zero_aim_at_standstill", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(AIDriving, CarAheadAimsAtItsSpeedWhenCloseAndIsIgnoredFarAway) {
    // 10 m/s ahead, Aggressiveness 0.5, own target 30 m/s, ObstacleHitDistance 15.
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 0.5f, 2, 15), 20, 1e-4f);
    // Close up, the aim is the other car's speed plus Aggressiveness times the difference: 10 +
    // 0.5 × 20 = 20. It is the same at 1 m as at 2 m, so it sinks no further as the gap closes.
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 0.5f, 1, 15), 20, 1e-4f);
    // Between close and far the aim is blended: 25 is halfway from 20 to the car's own 30. Beyond
    // ObstacleHitDistance, as at 17 m, the car ahead no longer counts.
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 0.5f, 9.5f, 15), 25, 1e-4f);
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 0.5f, 17, 15), 30, 1e-4f);
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 0, 2, 15), 10, 1e-4f);  // timid: matches it
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 10, 1, 2, 15), 30, 1e-4f);  // ignores it
    // A faster car ahead never raises the aim.
    EXPECT_NEAR(AIDriving::RaceAheadAim(30, 50, 0.5f, 2, 15), 30, 1e-4f);
}

TEST(AIDriving, DriftAheadAimGrowsWithTheGap) {
    EXPECT_NEAR(AIDriving::DriftAheadAim(30, 10, 0, 15), 10, 1e-4f);
    // The aim rises in a straight line with the gap: 7.5 m of 15 is half, so 10 + 0.5 × 20 = 20.
    // At no gap it matches the car ahead, and past 15 m it stops at the car's own target.
    EXPECT_NEAR(AIDriving::DriftAheadAim(30, 10, 7.5f, 15), 20, 1e-4f);
    EXPECT_NEAR(AIDriving::DriftAheadAim(30, 10, 20, 15), 30, 1e-4f);
}

// Overtaking line with zones 3 m left and 4 m right.
struct OffsetCase {
    const char* what;
    AIDriving::Rays rays;
    float current;
    float offsetToTarget;
    float expected;
};
class OvertakingOffset : public ::testing::TestWithParam<OffsetCase> {};

// The comparison can be exact because the result is picked and not computed: the full left zone
// (-3), the full right zone (4), the route itself (0) or the current offset.
TEST_P(OvertakingOffset, FirstMatchingRuleWins) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(AIDriving::DesiredOffset(c.rays, c.current, c.offsetToTarget, 3, 4), c.expected);
}

// Packs a row's ray hits in the order left corner, right corner, centre, left flank, right flank.
// True means the ray hit something. A corner that saw nothing gets distance 0 as a filler, so that
// distance must not be read.
AIDriving::Rays rays(bool l, float ld, bool r, float rd, bool centre, bool lf, bool rf) {
    AIDriving::Rays x;
    x.LeftCorner = l;
    x.LeftCornerDistance = ld;
    x.RightCorner = r;
    x.RightCornerDistance = rd;
    x.Centre = centre;
    x.LeftFlank = lf;
    x.RightFlank = rf;
    return x;
}

// The rows follow the order of the rules. With both corners hit the line goes away from the nearer
// one, and left on a tie or when the offset to the target is 0. With one corner hit it goes to the
// other side. With only the centre hit it keeps the side it is on, and 0 counts as left. With
// nothing ahead it returns to the route once the flank it must cross is clear: from 2 that is the
// left one, and a hit there holds it at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvertakingOffset,
    ::testing::Values(
        OffsetCase{"both_left_nearer_goes_right", rays(true, 5, true, 8, false, true, true), 0, 5,
                   4},
        OffsetCase{"both_right_nearer_goes_left", rays(true, 8, true, 5, false, true, true), 0, 5,
                   -3},
        OffsetCase{"both_equal_goes_left", rays(true, 5, true, 5, false, true, true), 0, 5, -3},
        OffsetCase{"both_without_target_offset_left", rays(true, 2, true, 8, false, true, true), 0,
                   0, -3},
        OffsetCase{"only_left_goes_right", rays(true, 5, false, 0, true, true, true), -1, 5, 4},
        OffsetCase{"only_right_goes_left", rays(false, 0, true, 5, true, true, true), 1, 5, -3},
        OffsetCase{"centre_keeps_right_side", rays(false, 0, false, 0, true, true, true), 0.5f, 5,
                   4},
        OffsetCase{"centre_when_centred_goes_left", rays(false, 0, false, 0, true, true, true), 0,
                   5, -3},
        OffsetCase{"centre_from_the_left_keeps_left", rays(false, 0, false, 0, true, true, true),
                   -0.5f, 5, -3},
        // A car ahead in the middle matters more than a clear flank.
        OffsetCase{"centre_beats_the_clear_flank", rays(false, 0, false, 0, true, false, false), 1,
                   5, 4},
        OffsetCase{"left_flank_clear_returns_from_right",
                   rays(false, 0, false, 0, false, false, true), 2, 5, 0},
        OffsetCase{"right_flank_clear_returns_from_left",
                   rays(false, 0, false, 0, false, true, false), -2, 5, 0},
        OffsetCase{"car_alongside_on_left_keeps_right",
                   rays(false, 0, false, 0, false, true, false), 2, 5, 2},
        OffsetCase{"car_alongside_on_right_keeps_left",
                   rays(false, 0, false, 0, false, false, true), -2, 5, -2},
        OffsetCase{"nothing_seen_centred_stays", rays(false, 0, false, 0, false, false, false), 0,
                   5, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(AIDriving, OffsetMovesAtMostOneStepAndStaysInTheZones) {
    // Free road (no car ahead): 0.2 × 0.02 s × 3 m/s per step.
    const float step = 0.2f * 0.02f * 3;
    float o = 0;
    // Ten steps of 0.012 m must add up to 0.12 m, so the offset creeps towards the goal of 4 and
    // doesn't jump there.
    for (int i = 0; i < 10; ++i) o = AIDriving::StepOffset(o, 4, step, 3, 4);
    EXPECT_NEAR(o, 10 * step, 1e-5f);
    // A full step would land on 4.002; it has to stop at the goal exactly, or the line would swing
    // about it.
    EXPECT_EQ(AIDriving::StepOffset(3.99f, 4, step, 3, 4), 4.0f);  // reaches the goal
    EXPECT_EQ(AIDriving::StepOffset(3.5f, -2, 10, 1, 4), -1.0f);   // clamped to the left zone
    // Zero zones: the line never leaves the route, whatever the rays want.
    for (float desired : {-5.0f, 5.0f}) EXPECT_EQ(AIDriving::StepOffset(0, desired, 1, 0, 0), 0);
}

// Drift pedals with LookAngleSppedFactor 30.
struct DriftCase {
    const char* what;
    float angle;
    float aimOverSpeed;  ///< aimed speed / car speed
    float vertical;
    bool handBrake;
};
class DriftPedals : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftPedals, ThrottleOrHandBrakeInSharpTurns) {
    const DriftCase& c = GetParam();
    // The car's speed is fixed at 20 m/s and the aim scaled from it, so a ratio of 0.5 means
    // aiming for 10 m/s, half the present speed.
    const float q = AIDriving::SpeedRatio(c.aimOverSpeed * 20, 20);
    // Both outputs start with values no row expects, so a function that left either one unwritten
    // would fail.
    float vertical = -9;
    bool handBrake = !c.handBrake;
    Torvek::DriftAIControl::DriftPedals(c.angle, 30, q, vertical, handBrake);
    EXPECT_NEAR(vertical, c.vertical, 0.005f);
    EXPECT_EQ(handBrake, c.handBrake);
}

// Against a factor of 30, 20 degrees counts as sharp and 10 as gentle. The pedal is the ratio
// minus 1, clamped: 1 / 0.9 gives 0.111 and 1 / 1.5 gives -0.333. In a sharp turn it is never
// negative: slightly too fast gives 0 with no brake at all, and twice too fast gives 0 with the
// hand brake on. The -20 row shows that the side of the turn doesn't matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriftPedals,
    ::testing::Values(DriftCase{"sharp_twice_too_fast", 20, 0.5f, 0, true},
                      DriftCase{"sharp_left_twice_too_fast", -20, 0.5f, 0, true},
                      DriftCase{"sharp_at_ninety_percent", 20, 1 / 0.9f, 0.111f, false},
                      DriftCase{"sharp_slightly_fast_no_brake", 20, 1 / 1.1f, 0, false},
                      DriftCase{"gentle_half_too_fast_brakes", 10, 1 / 1.5f, -0.333f, false},
                      DriftCase{"gentle_slow_full_throttle", 10, 3, 1, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
