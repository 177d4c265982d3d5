// The car templates against the physics a real car obeys: resting on their
// springs, free rolling down a slope, anti-lock braking from 100 km/h, the
// cruising gear at 110 km/h.

#include "engine/core/resources.h"
#include "engine/physics/air_drag.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/vehicle/vehicle_components.h"
#include "vehicle_fixture.h"

#include "kit/setup/kit_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vehicle_test {
namespace {

constexpr float kG = 9.81f;
constexpr float kStep = 0.02f;

struct CarRig {
    World world;
    CarController* car = nullptr;
    ScriptedCarControl control;

    CarRig(const std::string& name, float slopeDegrees) {
        Torvek::registerKitComponents();
        Log::setStderr(false);
        Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::Random::global().setSeed(7);
        PhysicsWorld::of(world);
        const Quat tilt = rot::angleAxis(-slopeDegrees, vec::right);
        physics_test::addGround(world, 3000, tilt);
        std::string why;
        GameObject* proto = Resources::loadTemplate("cars/" + name, why);
        EXPECT_NE(proto, nullptr) << why;
        if (!proto) return;
        car = world.instantiate(*proto, tilt * Vec3(0, 1, -2500), tilt)
                  ->getComponent<CarController>();
        car->SetCarControl(&control);
        control.HandBrakeValue = true;  // settle parked
        physics_test::step(world, 50);
        control.HandBrakeValue = false;
    }
    void step(int n = 1) { physics_test::step(world, n); }
};

/// Metres a car rolls from rest in `seconds` on a slope by the textbook:
/// gravity less rolling resistance, air drag and spin losses, with the
/// wheels' inertia riding along.
float rollingPhysicsDistance(CarController& car, float degrees, float seconds) {
    const float m = car.RB()->mass();
    const float slope = degrees * kDeg2Rad;
    float inertiaMass = 0, crrWeighted = 0, spinLoss = 0;
    for (const auto& w : car.Wheels) {
        auto* c = w->gameObject().getComponent<WheelCollider>();
        const float r = c->radius();
        inertiaMass += 0.5f * c->mass() * r * r / (r * r);
        spinLoss += c->wheelDampingRate() / (r * r);  // N per m/s
        crrWeighted += c->rollingResistance() / float(car.Wheels.size());
    }
    const auto* air = car.gameObject().getComponent<AirDrag>();
    float v = 0, x = 0;
    for (float t = 0; t < seconds; t += 0.001f) {
        const float force = m * kG * (std::sin(slope) - crrWeighted * std::cos(slope)) -
                            (air ? air->forceAt(v) : 0.0f) - spinLoss * v;
        v += force / (m + inertiaMass) * 0.001f;
        x += v * 0.001f;
    }
    return x;
}

class CarFeel : public ::testing::TestWithParam<const char*> {};

TEST_P(CarFeel, RollsDownASlopeInNeutralAsRollingPhysicsSays) {
    for (float degrees : {3.0f, 10.0f}) {
        CarRig rig(GetParam(), degrees);
        ASSERT_NE(rig.car, nullptr);
        const Vec3 from = rig.car->transform().position();
        rig.step(500);
        const float rolled = vec::distance(rig.car->transform().position(), from);
        const float expected = rollingPhysicsDistance(*rig.car, degrees, 10.0f);
        EXPECT_NEAR(rolled, expected, 0.1f * expected) << degrees << " degrees";
        EXPECT_EQ(rig.car->CurrentGear(), 0);
    }
}

// The body is drawn for one ride height (the car-looks tool lowers it by that
// much) and the grid places the car at it: the car must settle there on its
// springs, or it hovers over its wheels or sinks through them.
TEST_P(CarFeel, RestsOnItsWheelsAtTheHeightItsBodyIsDrawnFor) {
    CarRig rig(GetParam(), 0);
    ASSERT_NE(rig.car, nullptr);
    rig.step(100);
    const Transform* body = rig.car->transform().find("Body");
    ASSERT_NE(body, nullptr);
    const float drawnFor = -body->localPosition().y;
    EXPECT_NEAR(rig.car->transform().position().y, drawnFor, 0.01f);
    EXPECT_LT(rig.car->CurrentSpeed(), 0.01f);
    for (const auto& w : rig.car->Wheels) EXPECT_TRUE(w->IsGrounded());
    const Vec3 up = rig.car->transform().rotation() * vec::up;
    EXPECT_GT(up.y, std::cos(1.0f * kDeg2Rad)) << "tilted at rest";
}

TEST_P(CarFeel, HandBrakeHoldsOnTenDegrees) {
    CarRig rig(GetParam(), 10);
    ASSERT_NE(rig.car, nullptr);
    rig.control.HandBrakeValue = true;
    rig.step(50);  // the springs settle
    const Vec3 from = rig.car->transform().position();
    rig.step(500);
    EXPECT_LT(vec::distance(rig.car->transform().position(), from), 0.001f);
}

TEST_P(CarFeel, FullBrakingFromHundredLocksNoAxleWithAntiLock) {
    CarRig rig(GetParam(), 0);
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    for (const auto& w : car.Wheels)
        ASSERT_TRUE(w->gameObject().getComponent<WheelCollider>()->antiLock());
    rig.control.AccelerationValue = 1;
    for (int i = 0; i < 60 * 50 && car.CurrentSpeed() * 3.6f < 100; ++i) rig.step();
    ASSERT_GE(car.CurrentSpeed() * 3.6f, 100);
    rig.control.AccelerationValue = 0;
    rig.control.BrakeReverseValue = 1;
    // An axle is locked while both its wheels stand still under a moving car.
    float frontLocked = 0, rearLocked = 0, longest = 0;
    const size_t n = car.Wheels.size();
    for (int i = 0; i < 20 * 50 && car.CurrentSpeed() > 3; ++i) {
        rig.step();
        bool front = true, rear = true;
        for (size_t k = 0; k < n; ++k) {
            const bool still = std::abs(car.Wheels[k]->RPM()) < 5;
            (k < n / 2 ? front : rear) = (k < n / 2 ? front : rear) && still;
        }
        frontLocked = front ? frontLocked + kStep : 0;
        rearLocked = rear ? rearLocked + kStep : 0;
        longest = std::max({longest, frontLocked, rearLocked});
    }
    EXPECT_LE(car.CurrentSpeed(), 3);
    EXPECT_LE(longest, 0.2f);
}

TEST_P(CarFeel, CruisesAtHundredAndTenInTopGear) {
    CarRig rig(GetParam(), 0);
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    const float target = 110 / 3.6f;
    // A gentle cruise control: full throttle up to speed, then hold it.
    for (int i = 0; i < 60 * 50; ++i) {
        const float error = target - car.CurrentSpeed();
        rig.control.AccelerationValue = std::clamp(error * 0.5f + 0.15f, 0.0f, 1.0f);
        rig.step();
    }
    EXPECT_NEAR(car.CurrentSpeed(), target, 1.5f);
    EXPECT_EQ(car.CurrentGear(), int(car.Gearbox.GearsRatio.size()));
    EXPECT_GT(car.EngineRPM(), 1500);
    EXPECT_LT(car.EngineRPM(), 4000);
}

TEST_P(CarFeel, FullThrottleFromRestRunsStraight) {
    CarRig rig(GetParam(), 0);
    ASSERT_NE(rig.car, nullptr);
    CarController& car = *rig.car;
    const Vec3 from = car.transform().position();
    const Vec3 ahead = car.transform().forward();
    rig.control.AccelerationValue = 1;
    float widest = 0, widestAt = 0;
    for (int i = 0; i < 12 * 50; ++i) {
        rig.step();
        const Vec3 moved = car.transform().position() - from;
        const float aside = vec::magnitude(vec::projectOnPlane(moved, ahead));
        if (aside > widest) {
            widest = aside;
            widestAt = vec::magnitude(moved);
        }
    }
    // Twelve seconds flat out, through the gears: no slide, no spin, and
    // the car stays in its lane.
    EXPECT_GT(car.CurrentSpeed(), 80 / 3.6f);
    EXPECT_LT(std::abs(car.VelocityAngle()), 1.0f);
    EXPECT_LT(vec::angle(car.transform().forward(), ahead), 1.0f);
    EXPECT_LT(widest, 0.01f * widestAt + 0.1f) << widestAt << " m down the road";
}

INSTANTIATE_TEST_SUITE_P(Templates, CarFeel,
                         ::testing::Values("Hatchback", "SportsCar", "Pickup", "HotHatch",
                                           "Roadster", "RallyCar", "OffroadSUV", "MuscleCar",
                                           "SuperSaloon", "Supercar"));

}  // namespace
}  // namespace vehicle_test
