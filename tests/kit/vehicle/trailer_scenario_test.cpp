// The hatchback template towing the box trailer template on the real
// physics: reversed up to, coupled, round a long bend, and stopped dead
// against a wall.

#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/presentation/car_lighting.h"
#include "kit/vehicle/trailer_controller.h"
#include "kit/vehicle/vehicle_components.h"
#include "vehicle_fixture.h"

#include "kit/setup/kit_components.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vehicle_test {
namespace {

// Tests write into `control`, whose address the car is given. `car` and `trailer` stay null if a
// template fails to load, so each test asserts both before it uses them or calls gap().
struct TowRig {
    World world;
    CarController* car = nullptr;
    TrailerController* trailer = nullptr;
    ScriptedCarControl control;

    // Components are registered and the content root is set before the templates load, and the
    // seed is fixed so that random draws repeat from run to run. The trailer's origin works out at
    // z -4.4, which puts its drawbar tip at -2.35 and the hitch at -2.05.
    TowRig() {
        Torvek::registerKitComponents();
        Log::setStderr(false);
        Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(3);
        PhysicsWorld::of(world);
        physics_test::addGround(world, 400);
        std::string why;
        GameObject* carProto = Resources::loadTemplate("cars/Hatchback", why);
        GameObject* trailerProto = Resources::loadTemplate("trailers/BoxTrailer", why);
        EXPECT_NE(carProto, nullptr) << why;
        EXPECT_NE(trailerProto, nullptr) << why;
        // EXPECT with a plain return, since gtest's fatal ASSERT macros cannot be used in a
        // constructor.
        if (!carProto || !trailerProto) return;
        car = world.instantiate(*carProto, Vec3(0, 0.45f, 0), rot::identity)
                  ->getComponent<CarController>();
        // Its drawbar tip 0.3 m behind the car's hitch.
        trailer =
            world.instantiate(*trailerProto, Vec3(0, 0.4f, -2.05f - 0.3f - 2.05f), rot::identity)
                ->getComponent<TrailerController>();
        car->SetCarControl(&control);
        step(50);
    }
    void step(int n) { physics_test::step(world, n); }
    // Measures where the coupling points really are, which can differ from the limit set on the
    // joint.
    float gap() const {
        return glm::length(car->TrailerConnectorPosition->position() -
                           trailer->TrailerConnectorPosition->position());
    }
};

TEST(TrailerScenario, TheCoupledTrailersLampsFollowTheCarsAndGoDarkWhenLetGo) {
    TowRig rig;
    ASSERT_NE(rig.car, nullptr);
    ASSERT_NE(rig.trailer, nullptr);
    auto* carLamps = rig.car->gameObject().getComponent<CarLighting>();
    auto* trailerLamps = rig.trailer->gameObject().getComponent<CarLighting>();
    ASSERT_NE(carLamps, nullptr);
    ASSERT_NE(trailerLamps, nullptr);
    ASSERT_FALSE(trailerLamps->BrakeLights.empty());
    // An empty list would count as lit, hence the check above that there are brake lights.
    auto brakeLampsOn = [&] {
        for (auto& l : trailerLamps->BrakeLights)
            if (!l || !l->LightIsOn()) return false;
        return true;
    };
    EXPECT_EQ(carLamps->AdditionalLighting(), nullptr);

    ASSERT_TRUE(rig.car->CanConnectTrailer());
    rig.car->TryConnectDisconnectTrailer();
    EXPECT_EQ(carLamps->AdditionalLighting(), trailerLamps);
    carLamps->SetActiveBrake(true);
    EXPECT_TRUE(brakeLampsOn());
    carLamps->TurnsEnable(TurnsStates::Alarm);
    EXPECT_EQ(trailerLamps->CurrentTurnsState(), TurnsStates::Alarm);

    // Brake and alarm are still on at this point, so it is the uncoupling itself that must darken
    // the trailer's lamps.
    rig.car->TryConnectDisconnectTrailer();  // let go
    EXPECT_EQ(carLamps->AdditionalLighting(), nullptr);
    EXPECT_FALSE(brakeLampsOn());
    EXPECT_EQ(trailerLamps->CurrentTurnsState(), TurnsStates::Off);
    carLamps->SetActiveBrake(true);
    EXPECT_FALSE(brakeLampsOn()) << "the car no longer drives the trailer's lamps";
}

TEST(TrailerScenario, TheHatchbackTowsTheTrailerRoundABendAndAWallBreaksTheCoupling) {
    TowRig rig;
    ASSERT_NE(rig.car, nullptr);
    ASSERT_NE(rig.trailer, nullptr);
    // An up.y of 0.98 allows a lean of about 11 degrees; the 0.95 used in the bend allows about
    // 18.
    EXPECT_GT(rig.trailer->transform().up().y, 0.98f);  // stands on its wheels and leg
    ASSERT_TRUE(rig.car->CanConnectTrailer());
    rig.car->TryConnectDisconnectTrailer();
    ASSERT_EQ(rig.car->ConnectedTrailer(), rig.trailer);
    rig.step(150);  // the slack is taken up
    EXPECT_LT(rig.gap(), 0.05f);

    // Up to 40 km/h, then a long left bend.
    rig.control.AccelerationValue = 0.6f;
    rig.step(300);
    const float speed = rig.car->CurrentSpeed();
    rig.control.HorizontalValue = -0.35f;
    // Each starts at its best possible value, so the samples below can only make it worse.
    float lowestUp = 1, widestGap = 0, fastestRoll = 0;
    const Vec3 headingBefore = rig.car->transform().forward();
    // Sampled after every step for 5 s, so a brief lurch counts as much as the state at the end.
    for (int i = 0; i < 250; ++i) {
        rig.step(1);
        lowestUp = std::min(lowestUp, rig.trailer->transform().up().y);
        widestGap = std::max(widestGap, rig.gap());
        const Vec3 w = rig.trailer->RB()->angularVelocity();
        const Vec3 f = rig.trailer->transform().forward();
        // The part of the spin that is about the trailer's long axis, without its sign so that
        // rolling either way counts.
        fastestRoll = std::max(fastestRoll, std::abs(glm::dot(w, f)));
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp. The result is at most 180 degrees and does not tell left from right.
    const float turned = glm::degrees(std::acos(
        std::clamp(glm::dot(headingBefore, rig.car->transform().forward()), -1.0f, 1.0f)));
    std::printf(
        "[tow] %.1f km/h into the bend, turned %.0f deg, trailer up %.3f, gap %.3f m, "
        "roll rate %.2f rad/s\n",
        speed * 3.6f, turned, lowestUp, widestGap, fastestRoll);
    EXPECT_GT(speed * 3.6f, 30);
    EXPECT_GT(turned, 60);
    EXPECT_GT(lowestUp, 0.95f);    // never near flipping
    EXPECT_LT(widestGap, 0.1f);    // the coupling holds
    EXPECT_LT(fastestRoll, 0.5f);  // no shaking about its length
    EXPECT_EQ(rig.car->ConnectedTrailer(), rig.trailer);

    // Straighten up, then a wall across the road 15 m ahead.
    rig.control.HorizontalValue = 0;
    rig.control.AccelerationValue = 1;
    rig.step(100);
    const Vec3 ahead = rig.car->transform().position() + rig.car->transform().forward() * 15.0f;
    GameObject* wall = rig.world.createObject("Wall");
    // Centred at y 1 and 2 m high, the wall spans heights 0 to 2. Turned to the car's heading, its
    // 12 m side lies across the road.
    wall->transform().setPositionAndRotation(Vec3(ahead.x, 1, ahead.z),
                                             rot::lookRotation(rig.car->transform().forward()));
    wall->addComponent<BoxCollider>()->setSize(Vec3(12, 2, 0.5f));
    // Subscribed after the coupling, so the expected count is 1, for the break alone.
    int events = 0;
    rig.car->OnConnectTrailer.subscribe([&] { ++events; });
    // Taken 15 m before the wall, so the speed at impact may differ. At 30 km/h that stretch takes
    // 1.8 s, well within the 3 s stepped next.
    const float hitSpeed = rig.car->CurrentSpeed();
    rig.step(150);
    std::printf("[tow] into the wall at %.1f km/h: coupled %s\n", hitSpeed * 3.6f,
                rig.car->ConnectedTrailer() ? "yes" : "no");
    EXPECT_EQ(rig.car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(rig.trailer->ConnectedToCar(), nullptr);
    EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace vehicle_test
