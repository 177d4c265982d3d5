// A race driver coming up behind a car that stands on its line: it falls in
// behind without ramming it, then finds the way past.

#include "circuit_fixture.h"

#include "engine/core/resources.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/race_ai_control.h"

#include <gtest/gtest.h>

#include <cmath>

namespace aitest {
namespace {

TEST(RaceFollow, BlockedAimNeverOutrunsTheBrakes) {
    struct Case {
        const char* what;
        float target, ahead, distance, speed, expected;
    };
    const Case cases[] = {
        {"touching a stopped car: stop", 30, 0, 2, 5, 0},
        {"closer still: stop", 30, 0, 1, 1, 0},
        {"touching a car at its speed: keep it", 30, 10, 2, 10, std::sqrt(100 + 8 * 0.01f)},
        {"far behind, slow: close in at half the brakes", 30, 0, 14, 5, std::sqrt(8.0f * 12)},
        {"far behind, own target lower", 8, 0, 50, 5, 8},
        // 27 m/s, 38 m of room to a stopped car: 9.6 m/s² needed, more than
        // the brakes give, so the aim is 0 (full brake).
        {"fast onto a stopped car: full brake", 30, 0, 40, 27, 0},
        // 20 m/s onto 10 m/s with 40 m of room: 150 / 40 = 3.75 m/s² needed.
        {"fast onto a slower car: brake in proportion", 30, 10, 42, 20, 20 * (1 - 3.75f / 8)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Torvek::AIDriving::BlockedAheadAim(c.target, c.ahead, c.distance, c.speed, 8),
                    c.expected, 1e-3f)
            << c.what;
}

class RaceFollowScenario : public CircuitTest {};

TEST_F(RaceFollowScenario, StoppedCarOnTheLineIsNotRammed) {
    // A car parked on the route line of the main straight, nobody driving it.
    std::string why;
    engine::GameObject* proto = engine::Resources::loadTemplate("cars/Hatchback", why);
    ASSERT_NE(proto, nullptr) << why;
    engine::GameObject* parked = world.instantiate(*proto, {0, 0.6f, 120}, engine::rot::identity);
    auto* parkedCar = parked->getComponent<Torvek::CarController>();
    ASSERT_NE(parkedCar, nullptr);
    float worstHit = 0;
    auto sub = parkedCar->CollisionAction.subscribe(
        [&](Torvek::VehicleController*, const engine::Collision& c) {
            if (c.rigidBody)
                worstHit = std::max(worstHit, engine::vec::magnitude(c.relativeVelocity));
        });
    for (const char* config : {"ai/RaceAI_Balanced", "ai/RaceAI_Aggressive"}) {
        auto* ai = spawn<Torvek::RaceAIControl>("cars/SportsCar", {0, 0.6f, -60}, 0, config);
        ASSERT_NE(ai, nullptr);
        ai->AIPath.reset(circuit);
        float fastest = 0;
        for (int i = 0; i < 30 * 50; ++i) {
            step();
            fastest = std::max(fastest, ai->Car()->CurrentSpeed());
        }
        EXPECT_GT(fastest, 20) << config << ": it raced up the straight";
        EXPECT_LE(worstHit, 3.0f) << config;
        // It got by in the end.
        EXPECT_GT(ai->transform().position().z, parked->transform().position().z + 5) << config;
        world.destroy(&ai->gameObject());
        step();
    }
    parkedCar->CollisionAction.unsubscribe(sub);
}

}  // namespace
}  // namespace aitest
