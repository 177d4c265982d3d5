// The race driver on a small route: pedals for the speed it aims at, the
// overtaking line beside an obstacle, getting out of a jam, and the end of
// an open route.

#include "ai_rig.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include "kit/ai/race_ai_config_asset.h"
#include "kit/ai/race_ai_control.h"

#include <gtest/gtest.h>

#include <string>

namespace aitest {
namespace {

using Torvek::RaceAIControl;
using Torvek::GameBalance::RaceAIConfigAsset;

constexpr float kStep = 0.02f;  ///< s

struct PedalCase {
    const char* what;
    float angle;  ///< degrees from the nose to the turn-prediction point, right positive
    float speed;  ///< m/s
    float maxSpeed;
    float acceleration, brakeReverse;
};

class RacePedals : public ::testing::TestWithParam<PedalCase> {};

// Route limit 40 m/s, MinSpeed 6, LookAngleSppedFactor 30. The route runs
// straight ahead along +z; turning the car left by `angle` puts the
// turn-prediction point that far to its right. The pedal holds the aim:
// full throttle up to 5 % below it, full brake from 5 % above, in between in
// proportion, so a speed just off the aim shows which speed is aimed at.
TEST_P(RacePedals, FollowTheAimedSpeed) {
    const PedalCase& c = GetParam();
    AIRig rig;
    auto* config = rig.makeAsset<RaceAIConfigAsset>();
    config->AIConfig.MaxSpeed = c.maxSpeed;
    rig.addRoute(lapMarks(40), true);
    CarStub* car = rig.addCar({0, 0, 20}, -c.angle);
    car->SetSpeed(c.speed);
    auto* ai = rig.addDriver<RaceAIControl>(*car, config);
    rig.step();
    EXPECT_NEAR(ai->Acceleration(), c.acceleration, 1e-3f);
    EXPECT_NEAR(ai->BrakeReverse(), c.brakeReverse, 1e-3f);
    EXPECT_FALSE(ai->HandBrake());
}

// Aims: 40 on the free road (band 2 m/s); 6 at the look angle (band 0.3);
// 23 at half of it (band 1.15); 30 under a MaxSpeed of 30 (band 1.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, RacePedals,
    ::testing::Values(PedalCase{"free_road_well_below_the_limit", 0, 20, 80, 1, 0},
                      PedalCase{"free_road_just_below_the_limit", 0, 39, 80, 0.5f, 0},
                      PedalCase{"free_road_just_above_the_limit", 0, 41, 80, 0, 0.5f},
                      PedalCase{"free_road_well_above_the_limit", 0, 50, 80, 0, 1},
                      PedalCase{"standing_car", 0, 0, 80, 1, 0},
                      PedalCase{"turn_at_the_look_angle_aims_min_speed", 30, 6.15f, 80, 0, 0.5f},
                      PedalCase{"half_the_look_angle_aims_halfway", 15, 22.425f, 80, 0.5f, 0},
                      PedalCase{"left_turn_the_same", -15, 22.425f, 80, 0.5f, 0},
                      PedalCase{"twice_the_look_angle_back_to_the_limit", 60, 41, 80, 0, 0.5f},
                      PedalCase{"max_speed_below_the_limit_caps_the_aim", 0, 30.75f, 30, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.what); });

// A post in front and to the left, in reach of the left corner ray only.
struct OffsetCase {
    const char* what;
    bool postHasBody;
    float zone;     ///< m, overtaking room on each side of the route
    float perStep;  ///< m the line moves right per step
};

class RaceOvertakingLine : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(RaceOvertakingLine, MovesAwayFromALeftHitAtTheRaysRate) {
    const OffsetCase& c = GetParam();
    AIRig rig;
    rig.addRoute(lapMarks(40, c.zone, c.zone), true);
    CarStub* car = rig.addCar({0, 0, 20});
    car->SetSpeed(5);
    auto* ai = rig.addDriver<RaceAIControl>(*car, rig.makeAsset<RaceAIConfigAsset>());
    // The left corner ray runs from (−1.6, 0.5, 2.1) towards the right and
    // meets the post's near face 4.8 m further on; the other rays pass by.
    rig.addObstacle({-1.25f, 1, 27.1f}, {0.4f, 2, 0.4f}, c.postHasBody);
    // The front rays are first cast at 0.4 s; until then nothing is seen.
    rig.step(20);
    EXPECT_EQ(ai->CurrentHorizontalOffset, 0);
    rig.step(10);
    const float before = ai->CurrentHorizontalOffset;
    rig.step(10);
    EXPECT_NEAR((ai->CurrentHorizontalOffset - before) / 10, c.perStep, 2e-4f);
    EXPECT_GE(ai->CurrentHorizontalOffset, 0);
    EXPECT_LE(ai->CurrentHorizontalOffset, c.zone);
    EXPECT_EQ(ai->ResetCount(), 0);
}

// Rates: 0.2 with no body hit; 1 − 4.8175 / 15 for a body that close.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceOvertakingLine,
    ::testing::Values(OffsetCase{"wall_post_base_rate", false, 4, 0.2f * kStep * 3},
                      OffsetCase{"car_close_by_faster", true, 4, (1 - 4.8175f / 15) * kStep * 3},
                      OffsetCase{"no_overtaking_room_stays_on_the_line", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// Stuck handling with ReverceWaitTime 2 s, ReverceTime 2 s and
// BetweenReverceTimeForReset 6 s. The route's limit of 0.9 m/s makes the
// pedal (0.9 − 0.8) / 0.25 = 0.4 at the stuck speed of 0.8 m/s (the race
// pedal's band is 5 % of 5 m/s at such a crawl), so the reverse
// pedal shows it is the demand of the moment and not a full one.
class RaceStuck : public ::testing::Test {
protected:
    void SetUp() override {
        rig.addRoute(lapMarks(0.9f), true);
        // Turned 5° left: steers right, 5 / 25 × 2 = 0.4.
        car = rig.addCar({0, 0, 20}, -5);
        ai = rig.addDriver<RaceAIControl>(*car, rig.makeAsset<RaceAIConfigAsset>());
    }

    /// Steps at `speed` until `done` holds; the game time then, or −1.
    template <class F>
    float runUntil(float speed, float limit, F&& done) {
        car->SetSpeed(speed);
        for (float t = 0; t < limit; t += kStep) {
            rig.step();
            if (done()) return rig.time();
        }
        return -1;
    }

    AIRig rig;
    CarStub* car = nullptr;
    RaceAIControl* ai = nullptr;
};

TEST_F(RaceStuck, ReversesWithTheSteeringTurnedThenIsResetWhenStuckAgainSoon) {
    // Rolling for 7 s: never stuck.
    runUntil(5, 7, [] { return false; });
    ASSERT_EQ(ai->ReverseCount(), 0);
    ASSERT_EQ(ai->ResetCount(), 0);

    car->SetSpeed(0.8f);
    rig.step();
    const float stuckFrom = rig.time();
    const float steer = ai->Horizontal();
    ASSERT_NEAR(steer, 0.4f, 0.01f);
    ASSERT_NEAR(ai->Acceleration(), 0.4f, 1e-4f);
    const float reversedAt = runUntil(0.8f, 3, [&] { return ai->Reverse(); });
    ASSERT_GT(reversedAt, 0);
    EXPECT_NEAR(reversedAt - stuckFrom, 2.0f, kStep + 1e-3f);
    EXPECT_EQ(ai->ReverseCount(), 1);
    EXPECT_FLOAT_EQ(ai->Horizontal(), -steer);
    EXPECT_FLOAT_EQ(ai->Acceleration(), 0);
    EXPECT_NEAR(ai->BrakeReverse(), 0.4f, 1e-4f);

    // The reversing values stand for ReverceTime.
    bool held = true;
    const float reverseEnd = runUntil(0.8f, 3, [&] {
        if (ai->Reverse())
            held = held && ai->Horizontal() == -steer && ai->Acceleration() == 0 &&
                   std::abs(ai->BrakeReverse() - 0.4f) < 1e-4f;
        return !ai->Reverse();
    });
    ASSERT_GT(reverseEnd, 0);
    EXPECT_TRUE(held);
    EXPECT_NEAR(reverseEnd - reversedAt, 2.0f, 2 * kStep + 1e-3f);

    // Stuck again within 6 s of that: reset, not reversed.
    const float y = car->transform().position().y;
    const float resetAt = runUntil(0.8f, 3, [&] { return ai->ResetCount() > 0; });
    ASSERT_GT(resetAt, 0);
    EXPECT_NEAR(resetAt - reverseEnd, 2.0f, 2 * kStep + 1e-3f);
    EXPECT_EQ(ai->ReverseCount(), 1);
    EXPECT_FALSE(ai->Reverse());
    EXPECT_FLOAT_EQ(ai->Horizontal(), 0);
    EXPECT_FLOAT_EQ(ai->Acceleration(), 0);
    EXPECT_FLOAT_EQ(ai->BrakeReverse(), 0);
    EXPECT_NEAR(car->transform().position().y - y, 2, 1e-4f);
}

TEST_F(RaceStuck, StuckAgainLongAfterReversingReversesAgain) {
    runUntil(5, 7, [] { return false; });
    ASSERT_GT(runUntil(0.8f, 3, [&] { return ai->Reverse(); }), 0);
    ASSERT_GT(runUntil(0.8f, 3, [&] { return !ai->Reverse(); }), 0);
    runUntil(5, 6.5f, [] { return false; });
    ASSERT_GT(runUntil(0.8f, 3, [&] { return ai->Reverse(); }), 0);
    EXPECT_EQ(ai->ReverseCount(), 2);
    EXPECT_EQ(ai->ResetCount(), 0);
}

TEST_F(RaceStuck, StuckInTheFirstSecondsIsResetRightAway) {
    const float resetAt = runUntil(0.8f, 3, [&] { return ai->ResetCount() > 0; });
    ASSERT_GT(resetAt, 0);
    EXPECT_NEAR(resetAt, 2.0f + kStep, kStep + 1e-3f);
    EXPECT_EQ(ai->ReverseCount(), 0);
}

TEST_F(RaceStuck, SlowCarWithoutPedalIsNotStuck) {
    // At 0.9 m/s on a 0.9 m/s limit the pedal is 0: no demand, no jam.
    EXPECT_LT(runUntil(0.9f, 10, [&] { return ai->Reverse() || ai->ResetCount() > 0; }), 0);
}

TEST(RaceAIControl, FinishedOpenRouteHoldsTheHandBrakeForGood) {
    AIRig rig;
    rig.addRoute(straightMarks(100), false);
    CarStub* car = rig.addCar({0, 0, 95}, -10);
    car->SetSpeed(10);
    auto* ai = rig.addDriver<RaceAIControl>(*car, rig.makeAsset<RaceAIConfigAsset>());
    rig.step();
    ASSERT_FALSE(ai->Finished());
    EXPECT_FALSE(ai->HandBrake());
    EXPECT_GT(ai->Acceleration(), 0);
    car->transform().setPosition({0, 0, 100.3f});
    rig.step(2);
    ASSERT_TRUE(ai->Finished());
    // Even driven back onto the route, it stays finished.
    car->transform().setPosition({0, 0, 50});
    for (int i = 0; i < 50; ++i) {
        rig.step();
        ASSERT_TRUE(ai->HandBrake()) << i;
        ASSERT_EQ(ai->Horizontal(), 0) << i;
        ASSERT_EQ(ai->Acceleration(), 0) << i;
        ASSERT_EQ(ai->BrakeReverse(), 0) << i;
    }
}

// The race driver's own steps, called one by one.
struct SightProbe : RaceAIControl {
    using RaceAIControl::ForwardMove;
    engine::RigidBody* Look(float speed) {
        const engine::Transform& t = transform();
        UpdateStopSight(engine::PhysicsWorld::of(*world()), speed,
                        t.transformPoint(mainHitPoints_[2]));
        return stopSightRb_.get();
    }
};

// The stopping sight aims along the line from where the car is when it
// looks: a car moved after its step's steering aims from the new place.
TEST(RaceAIControl, TheStoppingSightAimsFromWhereTheCarIsWhenItLooks) {
    AIRig rig;
    rig.addRoute(straightMarks(200), false);
    CarStub* car = rig.addCar({0, 0, 20});
    car->SetSpeed(30);  // a sight of 75 m
    auto* ai = rig.addDriver<SightProbe>(*car, rig.makeAsset<RaceAIConfigAsset>());
    rig.step();
    // The turn-prediction point is about 49 m along the route, on its line.
    const Vec3 aim = ai->TurnPredictionPoint().Position;
    ASSERT_NEAR(aim.x, 0, 0.01f);
    // Moved 10 m right, the line to that point runs ahead and to the left;
    // a standing car sits on it further on, off the way straight ahead.
    ai->ForwardMove();
    car->transform().setPosition({10, 0, 20});
    const Vec3 from(10, AIRig::kBodySize.y / 2, 20);
    const Vec3 towards = engine::vec::normalized(Vec3(aim.x, from.y, aim.z) - from);
    engine::GameObject* standing = rig.addObstacle(from + towards * 50.0f, {2, 2, 2}, true);
    EXPECT_EQ(ai->Look(30), standing->getComponent<engine::RigidBody>());
}

TEST(RaceAIControl, ARouteTakenAwayMidRaceLeavesTheLastPointsToSteerFor) {
    AIRig rig;
    Torvek::AIPath* route = rig.addRoute(lapMarks(), true);
    CarStub* car = rig.addCar({0, 0, 20});
    car->SetSpeed(10);
    auto* ai = rig.addDriver<RaceAIControl>(*car, rig.makeAsset<RaceAIConfigAsset>());
    rig.step(3);
    const Torvek::AIPath::RoutePoint target = ai->TargetPoint();
    ASSERT_GT(target.Position.z, 20);
    rig.world.destroy(&route->gameObject());
    rig.step(3);
    ASSERT_FALSE(ai->AIPath);
    EXPECT_EQ(ai->TargetPoint().Position, target.Position);
    EXPECT_GT(ai->Acceleration(), 0);  // still driving for the point it had
}

TEST(RaceAIControl, ConfigThatIsNoRaceAssetGivesTheDefaultRaceTuning) {
    AIRig rig;
    auto* race = rig.makeAsset<RaceAIConfigAsset>();
    race->RaceAIConfig.ObstacleHitDistance = 22;
    rig.addRoute(lapMarks(), true, rig.makeAsset<Torvek::GameBalance::BaseAIConfigAsset>());
    auto* fromRoute = rig.addDriver<RaceAIControl>(*rig.addCar({0, 0, 20}), nullptr);
    auto* own = rig.addDriver<RaceAIControl>(*rig.addCar({0, 0, 40}, 0, "Other"), race);
    rig.step();
    EXPECT_FLOAT_EQ(fromRoute->Config().ObstacleHitDistance, 15);
    EXPECT_FLOAT_EQ(own->Config().ObstacleHitDistance, 22);
}

}  // namespace
}  // namespace aitest
