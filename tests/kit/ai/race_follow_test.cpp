// A race driver coming up behind a car that stands on its line: it falls in
// behind without ramming it, then finds the way past.

#include "circuit_fixture.h"

#include "engine/core/resources.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/race_ai_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

TEST(RaceFollow, StopSightCoversTheBrakingDistance) {
    struct Case {
        const char* what;
        float speed, brake, interval, margin, expected;
    };
    // v² / (2 × brake) + v × interval + margin.
    const Case cases[] = {
        {"standing: the margin", 0, 7, 0.1f, 8, 8},
        {"reversing counts as standing", -5, 7, 0.1f, 8, 8},
        {"20 m/s", 20, 7, 0.1f, 8, 400 / 14.0f + 2 + 8},
        {"35 m/s", 35, 7, 0.1f, 8, 1225 / 14.0f + 3.5f + 8},
        {"softer brakes see further", 35, 5, 0.1f, 8, 1225 / 10.0f + 3.5f + 8},
        {"looking every step", 30, 7, 0, 8, 900 / 14.0f + 8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Torvek::AIDriving::StopSightDistance(c.speed, c.brake, c.interval, c.margin),
                    c.expected, 1e-3f)
            << c.what;
    EXPECT_TRUE(std::isinf(Torvek::AIDriving::StopSightDistance(10, 0, 0.1f, 8)))
        << "no brakes: nothing is far enough";
}

class RaceFollowScenario : public CircuitTest {
protected:
    /// The driver's speed as it passes z = `passZ` on the main straight,
    /// from a standing start at z = −60.
    float speedPassing(const char* config, float passZ) {
        auto* ai = spawn<Torvek::RaceAIControl>("cars/SportsCar", {0, 0.6f, -60}, 0, config);
        EXPECT_NE(ai, nullptr);
        if (!ai) return 0;
        ai->AIPath.reset(circuit);
        float speed = 0;
        for (int i = 0; i < 30 * 50 && ai->transform().position().z < passZ; ++i) {
            step();
            speed = ai->Car()->CurrentSpeed();
        }
        world.destroy(&ai->gameObject());
        step();
        return speed;
    }
};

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

TEST_F(RaceFollowScenario, CarStandingBesideTheLineCostsNoSpeed) {
    // The same drive with and without a car parked in the lane beside the
    // line: the driver sees it is not in its way and keeps its speed.
    const char* configs[] = {"ai/RaceAI_Balanced", "ai/RaceAI_Aggressive"};
    float clear[2];
    for (int i = 0; i < 2; ++i) clear[i] = speedPassing(configs[i], 120);
    std::string why;
    engine::GameObject* proto = engine::Resources::loadTemplate("cars/Hatchback", why);
    ASSERT_NE(proto, nullptr) << why;
    world.instantiate(*proto, {4.5f, 0.6f, 120}, engine::rot::identity);
    step();
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(clear[i], 28) << configs[i] << ": fast enough to need a long sight";
        EXPECT_NEAR(speedPassing(configs[i], 120), clear[i], 1.0f) << configs[i];
    }
}

}  // namespace
}  // namespace aitest
