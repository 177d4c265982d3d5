// The chaser: when it notices its target (close by, or by sight ahead at
// its sight checks), and how it drives once it has.

#include "ai_rig.h"

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/pursuit_ai_config_asset.h"
#include "kit/ai/pursuit_ai_control.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace aitest {
namespace {

using Torvek::PursuitAIControl;
using Torvek::GameBalance::PursuitAIConfigAsset;

constexpr float kStep = 0.02f;  ///< s

/// A chaser at the origin facing +z, and a parked target.
struct Chase {
    explicit Chase(const Vec3& targetAt, Torvek::GameBalance::BaseAIConfigAsset* config = nullptr) {
        car = rig.addCar({0, 0, 0});
        target = rig.addObstacle(targetAt, AIRig::kBodySize, true, 0);
        ai = rig.addDriver<PursuitAIControl>(
            *car, config ? config : rig.makeAsset<PursuitAIConfigAsset>());
        ai->TargetRB.reset(target->getComponent<engine::RigidBody>());
    }

    /// Game time of the step the target was noticed, or −1 within `seconds`.
    /// Until then the chaser must wait: hand brake on, no input.
    float noticedWithin(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            rig.step();
            if (ai->InPursuit()) return rig.time();
            EXPECT_TRUE(ai->HandBrake());
            EXPECT_EQ(ai->Horizontal(), 0);
            EXPECT_EQ(ai->Acceleration() + ai->BrakeReverse(), 0);
        }
        return -1;
    }

    AIRig rig;
    CarStub* car = nullptr;
    engine::GameObject* target = nullptr;
    PursuitAIControl* ai = nullptr;
};

struct NoticeCase {
    const char* what;
    Vec3 target;
    std::optional<Vec3> wall;  ///< centre of a 10 m wide, 6 m high wall across the view
    float noticedAt;           ///< s of game time; −1: not within 12 s
};

class PursuitNotices : public ::testing::TestWithParam<NoticeCase> {};

// Close radius 30 m, sight 150 m, a sight check every 5 s (the first at 5 s).
TEST_P(PursuitNotices, CloseByAtOnceBySightAheadOnlyAtTheChecks) {
    const NoticeCase& c = GetParam();
    Chase chase(c.target);
    if (c.wall) chase.rig.addObstacle(*c.wall, {10, 6, 1}, false, 0);
    const float at = chase.noticedWithin(12);
    if (c.noticedAt < 0) {
        EXPECT_LT(at, 0) << "noticed at " << at;
    } else {
        EXPECT_NEAR(at, c.noticedAt, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PursuitNotices,
    ::testing::Values(
        NoticeCase{"parked_25_m_ahead_behind_a_wall", {0, 0, 25}, Vec3{0, 0, 12}, kStep},
        NoticeCase{"parked_25_m_behind", {0, 0, -25}, std::nullopt, kStep},
        NoticeCase{"at_the_close_radius_to_the_side", {30, 0, 0}, std::nullopt, kStep},
        NoticeCase{"100_m_ahead_in_open_view", {0, 0, 100}, std::nullopt, 5},
        NoticeCase{"ahead_at_an_angle_in_open_view", {60, 0, 80}, std::nullopt, 5},
        NoticeCase{"100_m_ahead_behind_a_building", {0, 0, 100}, Vec3{0, 0, 50}, -1},
        NoticeCase{"100_m_behind_in_open_view", {0, 0, -100}, std::nullopt, -1},
        NoticeCase{"beyond_the_sight_ray", {0, 0, 170}, std::nullopt, -1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PursuitAIControl, TargetComingIntoViewIsSeenOnlyAtTheNextCheck) {
    Chase chase({0, 0, 100});
    engine::GameObject* building = chase.rig.addObstacle({0, 0, 50}, {10, 6, 1}, false, 0);
    EXPECT_LT(chase.noticedWithin(6), 0);
    chase.rig.world.destroy(building);
    // In view from 6 s on; the next check is at 10 s.
    EXPECT_NEAR(chase.noticedWithin(6), 10, 1e-3f);
}

TEST(PursuitAIControl, OwnCloseRadiusFromItsConfig) {
    auto config = std::make_unique<PursuitAIConfigAsset>();
    config->PursuitAIConfig.VisibilityAreaIgnoreObstacle = 10;
    Chase chase({0, 0, 25}, config.get());
    chase.rig.addObstacle({0, 0, 12}, {10, 6, 1}, false, 0);
    EXPECT_LT(chase.noticedWithin(12), 0);
    EXPECT_FLOAT_EQ(chase.ai->Config().VisibilityAreaIgnoreObstacle, 10);
}

TEST(PursuitAIControl, WithoutConfigLogsAndUsesTheDefaults) {
    AIRig rig;
    CarStub* car = rig.addCar({0, 0, 0});
    auto* ai = rig.addDriver<PursuitAIControl>(*car, nullptr);
    engine::LogCapture log;
    rig.step();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"AIConfig not found"});
    EXPECT_TRUE(ai->enabled());
    EXPECT_EQ(car->CarControl(), ai);
    EXPECT_FLOAT_EQ(ai->Config().VisibilityAreaIgnoreObstacle, 30);
    EXPECT_FLOAT_EQ(ai->Config().HitDellayTime, 5);
}

struct DriveCase {
    const char* what;
    Vec3 target;
    float speed;  ///< m/s
    float acceleration, brakeReverse;
};

class PursuitDrives : public ::testing::TestWithParam<DriveCase> {};

// MinSpeed 6, MaxSpeed 80.
TEST_P(PursuitDrives, AtMaxSpeedAheadAndMinSpeedWhileTurningRound) {
    const DriveCase& c = GetParam();
    Chase chase(c.target);
    chase.car->SetSpeed(c.speed);
    chase.rig.step();
    ASSERT_TRUE(chase.ai->InPursuit());
    chase.rig.step();
    EXPECT_FALSE(chase.ai->HandBrake());
    EXPECT_NEAR(chase.ai->Acceleration(), c.acceleration, 1e-4f);
    EXPECT_NEAR(chase.ai->BrakeReverse(), c.brakeReverse, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PursuitDrives,
    ::testing::Values(DriveCase{"straight_ahead_aims_at_max_speed", {0, 0, 20}, 100, 0, 0.2f},
                      DriveCase{"behind_aims_at_min_speed", {0, 0, -20}, 12, 0, 0.5f},
                      DriveCase{"behind_and_to_the_side", {15, 0, -10}, 12, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.what); });

struct CapCase {
    const char* what;
    float cap;  ///< m/s
    float acceleration, brakeReverse;
};

class PursuitCapped : public ::testing::TestWithParam<CapCase> {};

// Straight ahead it aims at MaxSpeed 80; at 20 m/s the cap decides.
TEST_P(PursuitCapped, AimsNoFasterThanTheCapItIsGiven) {
    const CapCase& c = GetParam();
    Chase chase({0, 0, 20});
    chase.ai->SpeedCap = c.cap;
    chase.car->SetSpeed(20);
    chase.rig.step(2);
    ASSERT_TRUE(chase.ai->InPursuit());
    EXPECT_NEAR(chase.ai->Acceleration(), c.acceleration, 1e-4f);
    EXPECT_NEAR(chase.ai->BrakeReverse(), c.brakeReverse, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PursuitCapped,
                         ::testing::Values(CapCase{"below_its_speed_brakes", 10, 0, 0.5f},
                                           CapCase{"above_its_speed_accelerates", 30, 0.5f, 0},
                                           CapCase{"far_above_changes_nothing", 1000, 1, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

/// A chaser chasing a target parked 100 m straight ahead (its close radius
/// widened so the chase is on at once), with something on the way.
struct Overtake {
    Overtake() {
        config = rig.makeAsset<PursuitAIConfigAsset>();
        config->PursuitAIConfig.VisibilityAreaIgnoreObstacle = 200;
        car = rig.addCar({0, 0, 0});
        target = rig.addObstacle({0, 0, 100}, AIRig::kBodySize, true, 0);
        ai = rig.addDriver<PursuitAIControl>(*car, config);
        ai->TargetRB.reset(target->getComponent<engine::RigidBody>());
    }

    /// Another car standing at `at`, its body a box the rays can hit.
    engine::RigidBody* addCar(const Vec3& at) {
        CarStub* other = rig.addCar(at, 0, "Other");
        return addBody(other->gameObject());
    }
    /// Something with a body that is no car (a loose part, a crate).
    engine::RigidBody* addThing(const Vec3& at) {
        return addBody(*rig.world.createObject("Thing"), at);
    }

    AIRig rig;
    PursuitAIConfigAsset* config = nullptr;
    CarStub* car = nullptr;
    engine::GameObject* target = nullptr;
    PursuitAIControl* ai = nullptr;

private:
    engine::RigidBody* addBody(engine::GameObject& o, std::optional<Vec3> at = std::nullopt) {
        rig.world.beginBatch();
        if (at) o.transform().setPosition(*at);
        auto* rb = o.addComponent<engine::RigidBody>();
        rb->setKinematic(true);
        o.addComponent<engine::BoxCollider>()->setSize(AIRig::kBodySize);
        rig.world.endBatch();
        return rb;
    }
};

struct OvertakeCase {
    const char* what;
    Vec3 at;    ///< where the other one stands
    bool car;   ///< a car, or a body that is none
    int steer;  ///< −1 left, 1 right, 0 straight on at the target
};

class PursuitOvertakes : public ::testing::TestWithParam<OvertakeCase> {};

// Standing still the chaser looks 15 m ahead; it goes round on the side
// the other car leaves open, on the target's side when it is dead ahead.
TEST_P(PursuitOvertakes, GoesRoundOtherCarsInItsWayOnly) {
    const OvertakeCase& c = GetParam();
    Overtake o;
    engine::RigidBody* other = c.car ? o.addCar(c.at) : o.addThing(c.at);
    o.rig.step(3);
    ASSERT_TRUE(o.ai->InPursuit());
    if (c.steer == 0) {
        EXPECT_EQ(o.ai->Passing(), nullptr);
        EXPECT_NEAR(o.ai->Horizontal(), 0, 1e-3f);
        return;
    }
    EXPECT_EQ(o.ai->Passing(), other);
    EXPECT_GT(o.ai->Horizontal() * static_cast<float>(c.steer), 0.1f);
    // Steering for a point beside it, with room for both cars.
    const Vec3 p = o.ai->PassPoint();
    EXPECT_GT((p.x - c.at.x) * static_cast<float>(c.steer), AIRig::kBodySize.x + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PursuitOvertakes,
    ::testing::Values(OvertakeCase{"car_dead_ahead_on_the_targets_side", {0, 0, 12}, true, 1},
                      OvertakeCase{"car_a_little_left_passed_right", {-0.8f, 0, 12}, true, 1},
                      OvertakeCase{"car_a_little_right_passed_left", {0.8f, 0, 12}, true, -1},
                      OvertakeCase{"car_beyond_the_look_ahead", {0, 0, 30}, true, 0},
                      OvertakeCase{"car_off_to_the_side", {4, 0, 12}, true, 0},
                      OvertakeCase{"a_thing_that_is_no_car", {0, 0, 12}, false, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PursuitAIControl, TheTargetItselfIsNeverGoneRound) {
    Overtake o;
    o.target->transform().setPosition({0, 0, 10});
    o.addCar({0, 0, 14});  // behind the target
    o.rig.step(3);
    ASSERT_TRUE(o.ai->InPursuit());
    EXPECT_EQ(o.ai->Passing(), nullptr);
    EXPECT_NEAR(o.ai->Horizontal(), 0, 1e-3f);
}

TEST(PursuitAIControl, BackAtTheTargetOnceTheCarIsBehind) {
    Overtake o;
    engine::RigidBody* other = o.addCar({0, 0, 12});
    o.rig.step(3);
    ASSERT_EQ(o.ai->Passing(), other);
    other->gameObject().transform().setPosition({0, 0, -8});
    // The body takes up its new place in the next physics step.
    o.rig.step(2);
    EXPECT_EQ(o.ai->Passing(), nullptr);
    EXPECT_NEAR(o.ai->Horizontal(), 0, 1e-3f);
}

}  // namespace
}  // namespace aitest
