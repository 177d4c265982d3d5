// The hatchback template on the real physics: launch and shifts, braking
// into reverse, rolling back to neutral, a caught slide, an overturned reset.

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/core/resources.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/presentation/display_components.h"
#include "kit/vehicle/vehicle_components.h"
#include "vehicle_fixture.h"

#include "kit/setup/kit_components.h"

#include <gtest/gtest.h>

namespace vehicle_test {
namespace {

// Drives the hatchback template through the real physics with scripted pedal input and checks
// gears, speed, slide angle and pose. The rig registers the kit components, sets the content root
// and seeds the random generator before it loads the template, then runs 50 steps so that each
// test starts from a car that has had time to settle. If the template fails to load, the car
// pointer stays null, so each test asserts on it before use. Tests set values on the shared
// control object and then step the world, which is when the car responds.
struct TemplateRig {
    World world;
    CarController* car = nullptr;
    ScriptedCarControl control;

    explicit TemplateRig(const Vec3& at = Vec3(0, 1, -400), const Quat& rotation = rot::identity) {
        Torvek::registerKitComponents();
        Log::setStderr(false);
        Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(7);
        PhysicsWorld::of(world);
        physics_test::addGround(world, 3000);
        std::string why;
        GameObject* proto = Resources::loadTemplate("cars/Hatchback", why);
        EXPECT_NE(proto, nullptr) << why;
        if (!proto) return;
        car = world.instantiate(*proto, at, rotation)->getComponent<CarController>();
        car->SetCarControl(&control);
        physics_test::step(world, 50);
    }
    void step(int n = 1) { physics_test::step(world, n); }
};

TEST(CarScenario, FullThrottleShiftsUpToTopSpeedWithinTheLimiter) {
    TemplateRig rig;
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    EXPECT_EQ(car.CurrentGear(), 0);
    rig.control.AccelerationValue = 1;
    rig.step();
    EXPECT_EQ(car.CurrentGear(), 1);  // neutral left at the end of the first step
    int topGear = 0, overCutOff = 0, longestOver = 0;
    float topSpeed = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        rig.step();
        topGear = std::max(topGear, car.CurrentGear());
        topSpeed = std::max(topSpeed, car.CurrentSpeed());
        // The count drops to zero once the revs are back at or below the cut-off, so longestOver
        // keeps the longest unbroken run and not the total.
        overCutOff = car.EngineRPM() > car.Engine.CutOffRPM ? overCutOff + 1 : 0;
        longestOver = std::max(longestOver, overCutOff);
    }
    EXPECT_EQ(topGear, int(car.Gearbox.GearsRatio.size()));
    EXPECT_GT(topSpeed * 3.6f, 160.0f);
    // Steps are counted as 0.02 s each: with a CutOffTime of 0.1, five steps in a row would pass
    // and six would fail.
    EXPECT_LE(longestOver * 0.02f, car.Engine.CutOffTime + 1e-4f);
}

TEST(CarScenario, HoldingTheBrakeStopsThenReverses) {
    TemplateRig rig;
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    rig.control.AccelerationValue = 1;
    while (car.CurrentSpeed() < 20) rig.step();
    rig.control.AccelerationValue = 0;
    rig.control.BrakeReverseValue = 1;
    bool stopped = false, reversed = false;
    for (int i = 0; i < 15 * 50; ++i) {
        rig.step();
        stopped = stopped || car.CurrentSpeed() < 1;
        // The order matters: reverse gear counts only once the car has been seen below 1 m/s.
        if (stopped && car.CurrentGear() == -1) reversed = true;
        // Leaving above 4 keeps the final speed clear of the 3 checked below; speed stays positive
        // in reverse.
        if (reversed && car.CurrentSpeed() > 4) break;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(car.VehicleDirection(), -1);
    EXPECT_GT(car.CurrentSpeed(), 3.0f);

    // Releasing everything rolls back to neutral.
    rig.control.Release();
    for (int i = 0; i < 120 * 50 && car.CurrentGear() != 0; ++i) rig.step();
    EXPECT_LT(car.CurrentSpeed(), 1.0f);
    EXPECT_EQ(car.CurrentGear(), 0);
}

TEST(CarScenario, DriftHelpCatchesATwentyDegreeSlide) {
    TemplateRig rig;
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    rig.control.AccelerationValue = 1;
    while (car.CurrentSpeed() < 15) rig.step();
    rig.control.AccelerationValue = 0;
    // Throw the car into a slide 20 degrees to its right: velocity turned off the heading.
    const Vec3 v = car.RB()->velocity();
    // Only the velocity turns, not the body: 15 m/s along +z becomes about (5.1, 0, 14.1), the
    // same speed.
    car.RB()->setVelocity(rot::angleAxis(20, vec::up) * v);
    rig.step();
    EXPECT_GT(car.VelocityAngle(), 15.0f);
    EXPECT_GT(car.CurrentSteerAngle(), 0.0f);  // the wheels point into the slide
    for (int i = 0; i < 4 * 50; ++i) rig.step();
    EXPECT_LT(std::abs(car.VelocityAngle()), 3.0f);
    // A spinning car could pass through a small angle by chance, so the yaw rate must have died
    // down too.
    EXPECT_LT(std::abs(car.RB()->angularVelocity().y), 0.2f);
}

TEST(CarScenario, ResetPutsAnOverturnedCarUpright) {
    const Quat heading = rot::angleAxis(70, vec::up);
    // The right-hand rotation applies first: the car rolls onto its roof about its own forward
    // axis, then yaws to 70 degrees.
    TemplateRig rig(Vec3(0, 2, 0), heading * rot::angleAxis(180, vec::forward));
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    rig.step(100);
    ASSERT_LT(glm::dot(car.transform().up(), vec::up), 0.0f);  // on its roof
    const Vec3 before = car.transform().position();
    int resets = 0;
    car.ResetVehicleAction.subscribe([&] { ++resets; });
    car.ResetVehicle();
    EXPECT_EQ(resets, 1);
    EXPECT_NEAR(car.transform().position().y, before.y + 2, 1e-4f);
    EXPECT_GT(glm::dot(car.transform().up(), vec::up), 0.9999f);
    const Vec3 f = car.transform().forward();
    // Heading is measured from +z towards +x: a forward of (0.94, 0, 0.34) gives 70 degrees.
    EXPECT_NEAR(std::atan2(f.x, f.z) * kRad2Deg, 70.0f, 0.5f);
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_FLOAT_EQ(vec::magnitude(car.RB()->velocity()), 0.0f);
}

}  // namespace
}  // namespace vehicle_test
