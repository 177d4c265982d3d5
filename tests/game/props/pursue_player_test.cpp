// The speed cap the patrol car is given from the road ahead of it.

#include "game/props/pursue_player.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/ai/ai_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Vec3;

/// A straight route up +z, a waypoint every 50 m to 200 m; the road's limit
/// is 30 m/s but for a tight spot of 12 m/s at 150 m.
class RoadSpeed : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        w.beginBatch();
        engine::GameObject* route = w.createObject("Route");
        path = route->addComponent<Torvek::AIPath>();
        path->LoopedPath = false;
        const float limits[] = {30, 30, 30, 12, 30};
        for (int k = 0; k < 5; ++k) {
            engine::GameObject* wp = w.createObject("WP" + std::to_string(k), &route->transform());
            wp->transform().setPosition({0, 0, 50.0f * static_cast<float>(k)});
            path->Waypoints.emplace_back(&wp->transform(), 4.0f, 4.0f, limits[k]);
        }
        w.endBatch();
    }
    float limitAt(float d) {
        float l, r, s;
        path->GetRoutePosition(d, l, r, s);
        return s;
    }

    engine::World w;
    Torvek::AIPath* path = nullptr;
};

struct CapCase {
    const char* what;
    float progress;   ///< m along the route
    float speed;      ///< m/s
    float governing;  ///< m along the route of the limit that caps
};

class RoadSpeedCases : public RoadSpeed, public ::testing::WithParamInterface<CapCase> {};

// The lowest limit over the next second of driving, at most 40 m ahead.
TEST_P(RoadSpeedCases, TheLowestLimitOverTheNextSecond) {
    const CapCase& c = GetParam();
    ASSERT_FLOAT_EQ(path->Length(), 200);
    const float cap = PursuePlayer::RoadSpeedAhead(*path, c.progress, c.speed);
    EXPECT_NEAR(cap, limitAt(c.governing), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadSpeedCases,
    ::testing::Values(CapCase{"standing_reads_where_it_is", 60, 0, 60},
                      CapCase{"the_tight_spot_beyond_a_second_is_not_yet_seen", 60, 30, 90},
                      CapCase{"the_tight_spot_within_a_second_caps", 110, 40, 150},
                      CapCase{"fast_looks_no_further_than_40_m", 90, 100, 130},
                      CapCase{"past_the_tight_spot_it_is_forgotten", 160, 30, 160},
                      CapCase{"near_the_end_reads_up_to_the_end", 190, 30, 190}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RoadSpeed, ATightSpotAheadCapsBelowTheOpenRoad) {
    EXPECT_NEAR(PursuePlayer::RoadSpeedAhead(*path, 10, 20), 30, 1e-3f);
    EXPECT_NEAR(PursuePlayer::RoadSpeedAhead(*path, 120, 30), 12, 1e-3f);
}

}  // namespace
