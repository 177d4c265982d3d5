// Whole races on the test circuit with the real cars. Long: a few minutes
// of simulated time each, deterministic (fixed step, seeded random).

#include "circuit_fixture.h"

#include "engine/physics/rigid_body.h"
#include "kit/ai/drift_ai_control.h"
#include "kit/ai/pursuit_ai_control.h"
#include "kit/ai/race_ai_control.h"

#include <algorithm>
#include <numeric>
#include <vector>

using engine::Vec3;

namespace {

constexpr float kRoadHalfWidth = 6;  ///< m, the circuit's asphalt
constexpr float kStep = engine::Time::kFixedDeltaTime;

// Sideways distance of a car from the route line at its progress point.
float offRoute(const Torvek::PositioningAIControl& ai) {
    Vec3 d = ai.transform().position() - ai.ProgressPoint().Position;
    d.y = 0;
    return engine::vec::magnitude(d);
}

class CircuitScenario : public aitest::CircuitTest {};

TEST_F(CircuitScenario, EightRaceCarsOfThreeKindsRunFiveLaps) {
    const char* const templates[] = {"cars/Hatchback", "cars/SportsCar", "cars/Pickup"};
    const char* const configs[] = {"ai/RaceAI_Balanced", "ai/RaceAI_Aggressive"};
    std::vector<Torvek::RaceAIControl*> cars;
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* slot = world.find("Grid" + std::to_string(i));
        ASSERT_NE(slot, nullptr);
        // The car changes with every slot and the config with every third: slots 0 to 2 are
        // balanced, 3 to 5 aggressive, 6 and 7 balanced again.
        auto* ai = spawn<Torvek::RaceAIControl>(templates[i % 3], slot->transform().position(), 0,
                                                configs[(i / 3) % 2]);
        ASSERT_NE(ai, nullptr);
        ai->AIPath.reset(circuit);
        cars.push_back(ai);
    }
    const float length = circuit->Length();
    // The bounds keep the time limit below sensible. Five laps of at most 3000 m in 1200 s need an
    // average of no more than 12.5 m/s.
    ASSERT_GT(length, 1500);
    ASSERT_LT(length, 3000);

    // Car indices from the leader back. The stable sort keeps cars at equal distance in grid
    // order, so a tie does not look like a change of places.
    auto order = [&] {
        std::vector<int> idx(cars.size());
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return cars[a]->ProgressDistance() > cars[b]->ProgressDistance();
        });
        return idx;
    };
    step();
    const std::vector<int> start = order();
    std::vector<int> last = start;
    int orderChanges = 0;
    std::vector<float> offTime(cars.size(), 0), worstOff(cars.size(), 0);

    // Measured from each car's own start distance, so a better grid slot does not shorten its five
    // laps.
    auto laps = [&](size_t i) {
        return (cars[i]->ProgressDistance() - cars[i]->StartDistance()) / length;
    };
    const int maxSteps = static_cast<int>(1200 / kStep);
    int s = 0;
    for (; s < maxSteps; ++s) {
        step();
        bool allDone = true;
        for (size_t i = 0; i < cars.size(); ++i) {
            if (laps(i) < 5) allDone = false;
            // Falls back to zero as soon as the car is on the road again, so worstOff holds the
            // longest unbroken spell and not the sum. Two spells of 2 s each stay within the 3 s
            // allowed.
            offTime[i] = offRoute(*cars[i]) > kRoadHalfWidth ? offTime[i] + kStep : 0;
            worstOff[i] = std::max(worstOff[i], offTime[i]);
        }
        // The order is sampled every 50 steps. Places swapped and swapped back between two samples
        // do not count.
        if (s % 50 == 0) {
            const std::vector<int> now = order();
            if (now != last) ++orderChanges;
            last = now;
        }
        // The race runs until the slowest car is done. Those that finish earlier drive on and are
        // still measured.
        if (allDone) break;
    }
    int cleanCars = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_GE(laps(i), 5) << "car " << i;
        EXPECT_LE(worstOff[i], 3.0f) << "car " << i << " off the road too long";
        if (cars[i]->ResetCount() == 0) ++cleanCars;
    }
    // Up to two of the eight cars may need a reset.
    EXPECT_GE(cleanCars, 6);
    EXPECT_GE(orderChanges, 1);
    std::printf("5 laps in %.0f s simulated; order changes %d; clean cars %d\n", s * kStep,
                orderChanges, cleanCars);
}

TEST_F(CircuitScenario, DriftCarLapsUsingTheHandBrakeInTheHairpin) {
    engine::GameObject* slot = world.find("Grid0");
    auto* ai = spawn<Torvek::DriftAIControl>("cars/SportsCar", slot->transform().position(), 0,
                                             "ai/DriftAI_Default");
    ai->AIPath.reset(circuit);
    step();
    // Only the hairpin count is checked. The other is printed for information, since the hand
    // brake may be used elsewhere too.
    int hairpinHandBrakeSteps = 0, otherHandBrakeSteps = 0;
    float worstOff = 0, offTime = 0;
    const int maxSteps = static_cast<int>(300 / kStep);
    for (int s = 0; s < maxSteps; ++s) {
        step();
        // The hairpin is the only place whose limit is under 13 m/s.
        if (ai->HandBrake()) {
            // The prediction point is included so that a hand brake pulled on the way into the
            // hairpin counts, before the car's own progress point has reached it.
            if (ai->ProgressPoint().SpeedLimit < 13 || ai->TurnPredictionPoint().SpeedLimit < 13)
                ++hairpinHandBrakeSteps;
            else
                ++otherHandBrakeSteps;
        }
        offTime = offRoute(*ai) > kRoadHalfWidth ? offTime + kStep : 0;
        worstOff = std::max(worstOff, offTime);
        if (ai->ProgressDistance() - ai->StartDistance() >= circuit->Length()) break;
    }
    // The loop also ends when its 300 s run out, so the full lap has to be checked again here.
    EXPECT_GE(ai->ProgressDistance() - ai->StartDistance(), circuit->Length());
    EXPECT_GT(hairpinHandBrakeSteps, 0);
    EXPECT_EQ(ai->ResetCount(), 0);
    std::printf("drift lap: hand brake %d steps at the hairpin, %d elsewhere; worst off %.1f s\n",
                hairpinHandBrakeSteps, otherHandBrakeSteps, worstOff);
}

TEST_F(CircuitScenario, PursuitCarCatchesATargetDrivingTheSprintRoute) {
    const Vec3 start = sprint->GetRoutePoint(0).Position;
    auto* target = spawn<Torvek::RaceAIControl>("cars/Hatchback", start + Vec3(0, 0.6f, 0), 0,
                                                "ai/RaceAI_Balanced");
    target->AIPath.reset(sprint);
    // The chaser waits 45 m back, facing up the road: out of the close
    // radius, so it has to see the target leave.
    auto* chaser = spawn<Torvek::PursuitAIControl>("cars/SportsCar", start + Vec3(0, 0.6f, -45), 0,
                                                   "ai/PursuitAI_Default");
    // The chaser follows a rigid body and gets no route, unlike its target, which drives the
    // sprint by itself.
    chaser->TargetRB.reset(target->gameObject().getComponent<engine::RigidBody>());
    step();
    float closest = 1e9f;
    // -1 stands for "not yet". Zero would not do, since the first step of the loop counts as time
    // 0.
    float noticedAt = -1, caughtAt = -1;
    for (int s = 0; s < static_cast<int>(150 / kStep); ++s) {
        step();
        // Keeps the first moment only. Losing the target and finding it again does not move it.
        if (noticedAt < 0 && chaser->InPursuit()) noticedAt = s * kStep;
        const float gap =
            engine::vec::distance(chaser->transform().position(), target->transform().position());
        closest = std::min(closest, gap);
        // Measured between the two cars' origins, so a catch means coming within 8 m and needs no
        // contact.
        if (gap < 8) {
            caughtAt = s * kStep;
            break;
        }
    }
    EXPECT_GE(noticedAt, 0);
    EXPECT_LE(noticedAt, 5.5f);  // at the first sight check
    // Still -1 if the 150 s ran out, and the closest approach then tells how far off the chaser
    // was.
    EXPECT_GE(caughtAt, 0) << "closest " << closest << " m";
    std::printf("pursuit: noticed at %.1f s, caught at %.1f s\n", noticedAt, caughtAt);
}

}  // namespace
