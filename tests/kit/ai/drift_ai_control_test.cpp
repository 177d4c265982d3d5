// The drift driver on a small route: throttle, brake and hand brake for the
// turn ahead, the route's limit, reversing out of a jam at full power, and
// the end of an open route.

#include "ai_rig.h"

#include "kit/ai/drift_ai_config_asset.h"
#include "kit/ai/drift_ai_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace aitest {
namespace {

using Torvek::DriftAIControl;
using Torvek::GameBalance::DriftAIConfigAsset;

constexpr float kStep = 0.02f;  ///< s

struct DriftCase {
    const char* what;
    float angle;     ///< degrees from the nose to the steering point, right positive
    float speed;     ///< m/s
    float maxSpeed;  ///< m/s
    float limit;     ///< m/s, the route's
    float acceleration, brakeReverse;
    bool handBrake;
};

class DriftPedalsOnTheRoute : public ::testing::TestWithParam<DriftCase> {};

// MinSpeed 6 and LookAngleSppedFactor 30. With MaxSpeed 60 the aim is 24 m/s
// at 20° and 42 m/s at 10°.
TEST_P(DriftPedalsOnTheRoute, ThrottleBrakeOrHandBrake) {
    const DriftCase& c = GetParam();
    AIRig rig;
    auto* config = rig.makeAsset<DriftAIConfigAsset>();
    config->AIConfig.MaxSpeed = c.maxSpeed;
    rig.addRoute(lapMarks(c.limit), true);
    CarStub* car = rig.addCar({0, 0, 20}, -c.angle);
    car->SetSpeed(c.speed);
    auto* ai = rig.addDriver<DriftAIControl>(*car, config);
    rig.step();
    EXPECT_NEAR(ai->Acceleration(), c.acceleration, 1e-3f);
    EXPECT_NEAR(ai->BrakeReverse(), c.brakeReverse, 1e-3f);
    EXPECT_EQ(ai->HandBrake(), c.handBrake);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriftPedalsOnTheRoute,
    ::testing::Values(
        DriftCase{"sharp_turn_twice_too_fast_hand_brake", 20, 48, 60, 150, 0, 0, true},
        DriftCase{"sharp_left_turn_twice_too_fast", -20, 48, 60, 150, 0, 0, true},
        DriftCase{"sharp_turn_at_ninety_percent_throttle", 20, 24 * 0.9f, 60, 150, 0.1111f, 0,
                  false},
        DriftCase{"sharp_turn_slightly_fast_coasts", 20, 24 * 1.1f, 60, 150, 0, 0, false},
        DriftCase{"gentle_curve_half_too_fast_brakes", 10, 63, 60, 150, 0, 0.3333f, false},
        DriftCase{"straight_aims_at_the_route_limit", 0, 20, 80, 30, 0.5f, 0, false},
        DriftCase{"straight_above_the_route_limit_brakes", 0, 60, 80, 30, 0, 0.5f, false},
        DriftCase{"standing_car_full_throttle", 0, 0, 80, 30, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DriftAIControl, SteersAtTheMidpointOfItsNearAndFarTargets) {
    AIRig rig;
    rig.addRoute(lapMarks(), true);
    // 1 m right of the line, standing: targets 5 m and 11 m up the route,
    // so it steers at the point 8 m ahead and 1 m to the left.
    CarStub* car = rig.addCar({1, 0, 20});
    auto* ai = rig.addDriver<DriftAIControl>(*car, rig.makeAsset<DriftAIConfigAsset>());
    rig.step();
    EXPECT_NEAR(ai->TargetPointResult().z, 28, 1e-4f);
    const float angle = -std::atan2(1.0f, 8.0f) * 57.29578f;
    EXPECT_NEAR(ai->Horizontal(), angle / 25 * 2, 1e-4f);
}

TEST(DriftAIControl, StuckReversesAtFullPowerWithTheSteeringTurned) {
    AIRig rig;
    // Limit 0.9 m/s: at 0.8 m/s the pedal is only 0.125, yet the reverse is full.
    rig.addRoute(lapMarks(0.9f), true);
    CarStub* car = rig.addCar({0, 0, 20}, -5);
    auto* ai = rig.addDriver<DriftAIControl>(*car, rig.makeAsset<DriftAIConfigAsset>());
    car->SetSpeed(5);
    rig.step(static_cast<int>(7 / kStep));
    car->SetSpeed(0.8f);
    rig.step();
    const float stuckFrom = rig.time();
    const float steer = ai->Horizontal();
    ASSERT_NEAR(steer, 0.4f, 0.01f);
    ASSERT_NEAR(ai->Acceleration(), 0.125f, 1e-4f);

    float reversedAt = -1, reverseEnd = -1;
    bool held = true;
    for (int i = 0; i < 250 && reverseEnd < 0; ++i) {
        rig.step();
        if (ai->Reverse()) {
            if (reversedAt < 0) reversedAt = rig.time();
            held = held && ai->Horizontal() == -steer && ai->Acceleration() == 0 &&
                   ai->BrakeReverse() == 1;
        } else if (reversedAt > 0) {
            reverseEnd = rig.time();
        }
    }
    ASSERT_GT(reversedAt, 0);
    ASSERT_GT(reverseEnd, 0);
    EXPECT_TRUE(held);
    EXPECT_NEAR(reversedAt - stuckFrom, 2.0f, kStep + 1e-3f);
    EXPECT_NEAR(reverseEnd - reversedAt, 2.0f, 2 * kStep + 1e-3f);
    EXPECT_EQ(ai->ResetCount(), 0);
}

TEST(DriftAIControl, FinishedOpenRouteHoldsTheHandBrakeForGood) {
    AIRig rig;
    rig.addRoute(straightMarks(100), false);
    CarStub* car = rig.addCar({0, 0, 95}, -10);
    car->SetSpeed(10);
    auto* ai = rig.addDriver<DriftAIControl>(*car, rig.makeAsset<DriftAIConfigAsset>());
    rig.step();
    ASSERT_FALSE(ai->Finished());
    car->transform().setPosition({0, 0, 100.3f});
    rig.step(2);
    ASSERT_TRUE(ai->Finished());
    car->transform().setPosition({0, 0, 50});
    for (int i = 0; i < 50; ++i) {
        rig.step();
        ASSERT_TRUE(ai->HandBrake()) << i;
        ASSERT_EQ(ai->Horizontal(), 0) << i;
        ASSERT_EQ(ai->Acceleration() + ai->BrakeReverse(), 0) << i;
    }
}

}  // namespace
}  // namespace aitest
