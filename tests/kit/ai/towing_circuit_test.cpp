// A race-driven hatchback towing the box trailer round the test circuit:
// through its bends the trailer follows without flipping or shaking and
// stays coupled.

#include "circuit_fixture.h"

#include "engine/physics/rigid_body.h"
#include "kit/ai/race_ai_control.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/trailer_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

class TowingCircuit : public aitest::CircuitTest {};

TEST_F(TowingCircuit, ATrailerFollowsTheCarRoundTheBends) {
    engine::GameObject* slot = world.find("Grid0");
    ASSERT_NE(slot, nullptr);
    const engine::Vec3 at = slot->transform().position();
    // The driver is spawned at the grid slot's position with heading 0, which matches the identity
    // rotation given to the trailer below, so the two start in line.
    auto* ai = spawn<Torvek::RaceAIControl>("cars/Hatchback", at, 0, "ai/RaceAI_Balanced");
    ASSERT_NE(ai, nullptr);
    ai->AIPath.reset(circuit);
    auto* car = ai->gameObject().getComponent<Torvek::CarController>();
    std::string why;
    engine::GameObject* proto = engine::Resources::loadTemplate("trailers/BoxTrailer", why);
    ASSERT_NE(proto, nullptr) << why;
    // The trailer is placed 4.4 m behind the car and 5 cm lower.
    auto* trailer =
        world.instantiate(*proto, at + engine::Vec3(0, -0.05f, -4.4f), engine::rot::identity)
            ->getComponent<Torvek::TrailerController>();
    ASSERT_NE(trailer, nullptr);
    // Held until coupled and tight.
    ai->setEnabled(false);
    step(30);
    ASSERT_TRUE(car->CanConnectTrailer());
    car->TryConnectDisconnectTrailer();
    step(150);
    ai->setEnabled(true);

    const engine::Vec3 startHeading = car->transform().forward();
    float lowestUp = 1, fastestRoll = 0, turned = 0, topSpeed = 0;
    engine::Vec3 lastHeading = startHeading;
    // The loop ends early if the trailer uncouples, so the figures cover the coupled drive and the
    // check on ConnectedTrailer() after it reports the loss.
    for (int i = 0; i < 40 * 50 && car->ConnectedTrailer(); ++i) {
        step();
        lowestUp = std::min(lowestUp, trailer->transform().up().y);
        const engine::Vec3 w = trailer->RB()->angularVelocity();
        // Projecting the spin onto the trailer's own forward axis leaves the roll, so the yaw of a
        // normal bend does not count as shaking.
        fastestRoll = std::max(fastestRoll, std::abs(glm::dot(w, trailer->transform().forward())));
        const engine::Vec3 h = car->transform().forward();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN
        // and would spoil the sum. The angles are unsigned, so left and right bends add up instead
        // of cancelling.
        turned += glm::degrees(std::acos(std::clamp(glm::dot(h, lastHeading), -1.0f, 1.0f)));
        lastHeading = h;
        topSpeed = std::max(topSpeed, car->CurrentSpeed());
    }
    std::printf(
        "[tow circuit] %.0f m along, top %.0f km/h, turned %.0f deg, trailer up %.3f, "
        "roll rate %.2f rad/s, coupled %s\n",
        ai->ProgressDistance() - ai->StartDistance(), topSpeed * 3.6f, turned, lowestUp,
        fastestRoll, car->ConnectedTrailer() ? "yes" : "no");
    EXPECT_EQ(car->ConnectedTrailer(), trailer);
    EXPECT_GT(turned, 120);
    // An up.y of 0.9 is a lean of about 26 degrees from vertical.
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_LT(fastestRoll, 1.0f);
}

}  // namespace
