// Traction control holds a driven wheel near the peak of its friction curve:
// the torque rule on its own, then a car launched with far more torque than
// its tyres can take.

#include "engine/physics/traction_control.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace physics_test;

namespace {

struct TorqueCase {
    const char* what;
    float requested;  ///< N·m
    float slip;
    float expected;  ///< N·m
};

TEST(TractionControl, LetsThroughWhatTheTyreCanTurnIntoGrip) {
    // Peak grip 5000 N on a 0.3 m wheel: 1500 N·m; 60 % of the grip is left
    // past the peak.
    const TorqueCase cases[] = {
        {"within grip", 800, -0.05f, 800},
        {"above grip, tyre holding", 4000, -0.05f, 0.97f * 1500},
        {"spinning past the peak", 4000, -0.3f, 0.95f * 0.6f * 1500},
        {"spinning, little asked", 300, -0.3f, 300},
        {"reverse above grip, spinning backwards", -4000, 0.3f, -0.95f * 0.6f * 1500},
        {"engine braking a sliding wheel is left alone", -1000, -0.3f, -1000},
        {"drive against a braked slide", 2000, 0.3f, 0.97f * 1500},
        {"nothing asked", 0, -0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tractionControlMotorTorque(c.requested, 5000, 0.3f, c.slip, 0.1f, 0.6f),
                    c.expected, 0.01f)
            << c.what;
    // No grip (wheel in the air): nothing to push with.
    EXPECT_EQ(tractionControlMotorTorque(4000, 0, 0.3f, 0, 0.1f, 0.6f), 0.0f);
}

struct LaunchResult {
    float speed = 0;    ///< m/s after the run
    float maxSlip = 0;  ///< largest |forward slip| once rolling
};

LaunchResult launch(bool tractionControl) {
    World w;
    addGround(w, 1000.0f);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, -400.0f));
    for (auto* wheel : car.wheels) wheel->setTractionControl(tractionControl);
    step(w, 50);
    // 4 × 3000 N·m on 0.33 m wheels: three times what 1200 kg can put down.
    car.setMotor(3000.0f);
    LaunchResult r;
    for (int i = 0; i < 100; ++i) {
        step(w, 1);
        if (car.body->velocity().z > 5.0f)
            for (auto* wheel : car.wheels)
                r.maxSlip = std::max(r.maxSlip, std::abs(wheel->state().hit.forwardSlip));
    }
    r.speed = car.body->velocity().z;
    return r;
}

TEST(TractionControl, ALaunchWithTooMuchTorqueAcceleratesAtTheTyresPeak) {
    Log::setStderr(false);
    const LaunchResult held = launch(true);
    const LaunchResult spun = launch(false);
    // Default forward curve: peak 1 at slip 0.4, 0.5 once spinning. Two
    // seconds at the peak would be 19.6 m/s.
    EXPECT_GT(held.speed, 0.85f * 9.81f * 2.0f);
    EXPECT_LT(held.maxSlip, 0.6f);
    EXPECT_GT(spun.maxSlip, 0.8f);
    EXPECT_GT(held.speed, spun.speed * 1.3f);
}

}  // namespace
