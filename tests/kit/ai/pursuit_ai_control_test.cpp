// The chaser: when it notices its target (close by, or by sight ahead at
// its sight checks), and how it drives once it has.

#include "ai_rig.h"

#include "engine/core/log.h"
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

}  // namespace
}  // namespace aitest
