// The computer-only vehicles on the test circuit: the patrol car hunts a
// moving car down and stays on its tail, traffic and the tractor drive
// their route calmly. Deterministic: fixed step, seeded random.

#include "circuit_fixture.h"

#include "engine/physics/rigid_body.h"
#include "engine/render/scene_environment.h"
#include "kit/ai/pursuit_ai_control.h"
#include "kit/ai/race_ai_control.h"
#include "kit/presentation/beacon_lights.h"
#include "kit/presentation/car_lighting.h"
#include "kit/presentation/car_sfx.h"
#include "kit/presentation/car_vfx.h"
#include "kit/presentation/light_object.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using engine::Vec3;

namespace {

// Turns durations into step counts: at 0.02 s a step, 60 / kStep is 3000 steps and 15 / kStep is
// 750.
constexpr float kStep = engine::Time::kFixedDeltaTime;

class AIVehicles : public aitest::CircuitTest {};

// Runs in two phases: up to 60 s for the chaser to notice the target and come within 12 m, then 15
// s of sampling the gap. The second phase starts from wherever the first one ended.
TEST_F(AIVehicles, PoliceCarClosesOnAMovingCarAndStaysOnItsTail) {
    // The open sprint route: the chaser drives straight at the target, so
    // the circuit's barriers would catch it in the first bend.
    const Vec3 start = sprint->GetRoutePoint(0).Position + Vec3(0, 0.6f, 0);
    // A calm driver: the patrol car has to catch it, not out-race a racer.
    auto* target = spawn<Torvek::RaceAIControl>("cars/Hatchback", start, 0, "ai/RaceAI_Traffic");
    ASSERT_NE(target, nullptr);
    target->AIPath.reset(sprint);
    // Parked 40 m back, out of the close radius: it must see the target go
    // and then run it down.
    auto* police = spawn<Torvek::PursuitAIControl>("cars/PoliceCar", start + Vec3(0, 0, -40), 0,
                                                   "ai/PursuitAI_Default");
    ASSERT_NE(police, nullptr);
    police->TargetRB.reset(target->gameObject().getComponent<engine::RigidBody>());
    step();

    // Straight-line distance between the two cars, not distance along the route.
    auto gap = [&] {
        return engine::vec::distance(police->transform().position(),
                                     target->transform().position());
    };
    // Negative means "not yet". Zero is a valid time, so the checks below ask for at least 0.
    float noticedAt = -1, closedAt = -1;
    const int limit = static_cast<int>(60 / kStep);
    int s = 0;
    // Stops at the first step that brings the gap under 12 m, or at the limit. The cars start 40 m
    // apart, so the starting position alone can't satisfy it.
    for (; s < limit && closedAt < 0; ++s) {
        step();
        // Keeps the first sighting only; losing and regaining the pursuit later doesn't move it.
        if (noticedAt < 0 && police->InPursuit()) noticedAt = s * kStep;
        if (gap() < 12) closedAt = s * kStep;
    }
    // Checked before the closing time, so a failure tells a chaser that never reacted from one
    // that reacted but was too slow.
    ASSERT_GE(noticedAt, 0) << "never noticed the target";
    EXPECT_LE(noticedAt, 5.5f);
    ASSERT_GE(closedAt, 0) << "never closed in; gap " << gap() << " m";
    // Following: for the next 15 s it stays close while the target keeps
    // racing up the route.
    const float targetFrom = target->ProgressDistance();
    int near = 0, samples = 0;
    float worst = 0;
    for (int k = 0; k < static_cast<int>(15 / kStep); ++k) {
        step();
        const float g = gap();
        worst = std::max(worst, g);
        near += g < 30;
        ++samples;
    }
    EXPECT_GT(target->ProgressDistance() - targetFrom, 100) << "the target did not keep going";
    // Of 750 samples more than 600 must be under 30 m, so the chaser may drop back for just under
    // 3 s in total. The worst gap is reported but has no limit of its own.
    EXPECT_GT(near, samples * 8 / 10) << "worst gap " << worst << " m";
    std::printf("police: noticed %.1f s, within 12 m at %.1f s, worst gap after %.0f m\n",
                noticedAt, closedAt, worst);
}

TEST_F(AIVehicles, TheLightBarFlashesSideBySideAndIsNoHeadlight) {
    auto* police = spawn<Torvek::PursuitAIControl>("cars/PoliceCar", Vec3(0, 1, -60), 0,
                                                   "ai/PursuitAI_Default");
    ASSERT_NE(police, nullptr);
    step(2);
    auto* bar = police->gameObject().getComponentInChildren<Torvek::BeaconLights>();
    ASSERT_NE(bar, nullptr);
    // With two lamps confirmed on each side, a count of 2 below means a whole side is lit and 0
    // means it is dark.
    ASSERT_EQ(bar->Lamps(0).size(), 2u);
    ASSERT_EQ(bar->Lamps(1).size(), 2u);
    auto lit = [&](int group) {
        int n = 0;
        for (const auto& l : bar->Lamps(group)) n += l->LightIsOn();
        return n;
    };
    // Starts from the side lit now, so the first pass counts a flip only if the side really
    // changed.
    int flips = 0, last = bar->LitGroup();
    for (int i = 0; i < 100; ++i) {  // 2 s
        step();
        // Exactly one side is lit at any time.
        EXPECT_EQ(lit(bar->LitGroup()), 2);
        EXPECT_EQ(lit(1 - bar->LitGroup()), 0);
        flips += bar->LitGroup() != last;
        last = bar->LitGroup();
    }
    // Two seconds hold eight 0.25 s intervals; seven flips are accepted too, since the count may
    // start partway through one.
    EXPECT_GE(flips, 7);  // every 0.25 s
    EXPECT_LE(flips, 8);
    bar->SetFlashing(false);
    step();
    // Switching off must darken both sides, not freeze the one that was lit.
    EXPECT_EQ(lit(0) + lit(1), 0);
}

TEST_F(AIVehicles, EachComesWithSoundEffectsAndLampsAndDrivesLitAtNight) {
    auto* env = world.find("Environment")->getComponent<engine::SceneEnvironment>();
    ASSERT_NE(env, nullptr);
    // Set before any car is spawned, so they all start out in the dark.
    env->environment.night = true;
    const char* const cars[] = {"cars/PoliceCar", "cars/TrafficSaloon", "cars/TrafficVan",
                                "cars/Tractor"};
    std::vector<Torvek::RaceAIControl*> ais;
    for (int i = 0; i < 4; ++i) {
        // Uses every other grid slot, Grid0, Grid2, Grid4 and Grid6, to leave room between the
        // cars.
        engine::GameObject* slot = world.find("Grid" + std::to_string(2 * i));
        ASSERT_NE(slot, nullptr);
        // Even the patrol car gets the route driver and the traffic config here: the case is about
        // what each car carries, not how it hunts.
        auto* ai = spawn<Torvek::RaceAIControl>(cars[i], slot->transform().position(), 0,
                                                "ai/RaceAI_Traffic");
        ASSERT_NE(ai, nullptr);
        ai->AIPath.reset(circuit);
        ais.push_back(ai);
    }
    step(3);
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& car = ais[i]->gameObject();
        EXPECT_NE(car.getComponentInChildren<Torvek::CarSFX>(true), nullptr) << cars[i];
        EXPECT_NE(car.getComponentInChildren<Torvek::CarVFX>(true), nullptr) << cars[i];
        auto* lighting = car.getComponent<Torvek::CarLighting>();
        ASSERT_NE(lighting, nullptr) << cars[i];
        // The patrol car's bar has four lamps, so counting them as headlights would give 6 instead
        // of 2.
        EXPECT_EQ(lighting->MainLights.size(), 2u) << cars[i] << ": the roof bar is no headlight";
        EXPECT_EQ(lighting->BrakeLights.size(), 2u) << cars[i];
        EXPECT_TRUE(lighting->MainLightsIsOn()) << cars[i] << " drives dark at night";
        // The lamps are checked one by one as well, so the lighting's own flag can't hide a dark
        // one.
        for (const auto& lamp : lighting->MainLights) EXPECT_TRUE(lamp->LightIsOn()) << cars[i];
    }
}

struct Calm {
    const char* car;
    const char* config;
    float maxKmh;  ///< what the config allows, plus a little
};

class CalmTraffic : public AIVehicles, public ::testing::WithParamInterface<Calm> {};

// Drives one car alone for a minute and bounds it from both sides: far enough along the route to
// show it isn't stuck, never as fast as its cap, and without a single reset.
TEST_P(CalmTraffic, DrivesItsRouteWithoutRacing) {
    const Calm& c = GetParam();
    engine::GameObject* slot = world.find("Grid0");
    ASSERT_NE(slot, nullptr);
    auto* ai = spawn<Torvek::RaceAIControl>(c.car, slot->transform().position(), 0, c.config);
    ASSERT_NE(ai, nullptr);
    ai->AIPath.reset(circuit);
    float top = 0;
    for (int s = 0; s < static_cast<int>(60 / kStep); ++s) {
        step();
        // The peak is taken after every step, in km/h from m/s, so even a brief burst over the cap
        // fails.
        top = std::max(top, ai->Car()->CurrentSpeed() * 3.6f);
    }
    // Asks for 40% of the distance covered by a minute at maxKmh: about 373 m for a cap of 56, 200
    // m for 30.
    EXPECT_GT(ai->ProgressDistance(), 0.5f * c.maxKmh / 3.6f * 60 * 0.8f) << "too slow";
    EXPECT_LT(top, c.maxKmh) << c.car;
    EXPECT_EQ(ai->ResetCount(), 0) << c.car;
    std::printf("%s: %.0f m in a minute, top %.0f km/h\n", c.car, ai->ProgressDistance(), top);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, CalmTraffic,
                         ::testing::Values(Calm{"cars/TrafficSaloon", "ai/RaceAI_Traffic", 56},
                                           Calm{"cars/TrafficVan", "ai/RaceAI_Traffic", 56},
                                           Calm{"cars/Tractor", "ai/RaceAI_Tractor", 30}),
                         [](const auto& info) {
                             // Test names can't contain a slash, so only the part after it is
                             // kept: "cars/Tractor" becomes "Tractor". Those parts must stay
                             // unique across the list.
                             std::string n = info.param.car;
                             return n.substr(n.find('/') + 1);
                         });

}  // namespace
