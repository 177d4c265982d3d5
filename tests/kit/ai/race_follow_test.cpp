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
        float target, ahead, distance, expected;
    };
    // Braking at 5 m/s² from the aim must match the other car's speed 2 m
    // behind it: aim² = ahead² + 2 × 5 × (distance − 2).
    const Case cases[] = {
        {"touching a stopped car: stop", 30, 0, 2, 0},
        {"closer still: stop", 30, 0, 1, 0},
        {"touching a car: its speed", 30, 10, 2, 10},
        {"closer than 2 m to a car: its speed", 30, 10, 0.5f, 10},
        {"12 m of room to a stopped car", 30, 0, 14, std::sqrt(120.0f)},
        {"far behind, own target lower", 8, 0, 50, 8},
        {"38 m of room to a stopped car", 30, 0, 40, std::sqrt(380.0f)},
        {"40 m of room to a car at 10 m/s", 30, 10, 42, std::sqrt(500.0f)},
        {"far behind a car: own target", 30, 10, 200, 30},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Torvek::AIDriving::BlockedAheadAim(c.target, c.ahead, c.distance, 5),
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
