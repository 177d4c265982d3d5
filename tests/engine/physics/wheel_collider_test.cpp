/*
 * Holds the wheel model to figures that can be worked out by hand: points on the friction curve,
 * ride height, acceleration, stopping distance and the decay of a free wheel's spin. The car tests
 * build a world of their own, give the car time to settle or spin up, and then change one thing,
 * such as torque, brake or steering. Start values are read after that settling, so the formulas
 * begin from the speed the car really has. Tolerances leave room for what the simple formulas
 * ignore.
 */
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace engine;
using namespace physics_test;

namespace {

struct CurveCase {
    WheelFrictionCurve curve;
    float slip;
    float expected;
};

class WheelModel : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

}  // namespace

TEST(WheelFrictionCurve, MatchesHandComputedPoints) {
    const WheelFrictionCurve fwd{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    // Both curves have stiffness 1, so the table does not show whether evaluate() applies it. The
    // fields run: extremum slip and value, asymptote slip and value, stiffness.
    const WheelFrictionCurve side{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    const CurveCase cases[] = {
        {fwd, 0.0f, 0.0f},        {fwd, 0.1f, 0.296875f},  // a = 0.25: −a³ + a² + a
        {fwd, 0.2f, 0.625f},                               // a = 0.5
        {fwd, -0.2f, 0.625f},                              // symmetric in slip
        {fwd, 0.4f, 1.0f},                                 // the extremum
        {fwd, 0.6f, 0.75f},     // a = 0.5 of the fall: 1 − 0.5 · (3a² − 2a³)
        {fwd, 0.8f, 0.5f},      // the asymptote
        {fwd, 3.0f, 0.5f},      // flat beyond it
        {side, 0.35f, 0.875f},  // 1 + (0.75 − 1) · 0.5
        {side, 0.05f, 0.296875f}, {side, 1.2f, 0.75f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.evaluate(c.slip), c.expected, 1e-5f) << "slip " << c.slip;
}

TEST_F(WheelModel, RestsAtItsTargetCompressionWithoutJitter) {
    World w;
    addGround(w);
    TestCar car = addTestCar(w, Vec3(0, 0.55f, 0));
    step(w, 200);
    for (auto* wheel : car.wheels) {
        EXPECT_TRUE(wheel->isGrounded());
        EXPECT_NEAR(wheel->sprungMass(), 300.0f, 0.5f);
        const float target = wheel->suspensionSpring().targetPosition * wheel->suspensionDistance();
        EXPECT_NEAR(wheel->compression(), target, 0.02f * target) << wheel->name();
    }
    float fastest = 0;
    // The largest speed over two more seconds is kept, because a single reading at the end could
    // miss a jitter that happens to pass through zero.
    for (int i = 0; i < 100; ++i) {
        step(w, 1);
        fastest = std::max(fastest, vec::magnitude(car.body->velocity()));
    }
    EXPECT_LT(fastest, 0.001f);
    // 0.48 m is the 0.33 m wheel radius plus the 0.15 m by which the suspension is still extended
    // at rest.
    EXPECT_NEAR(car.root->transform().position().y, 0.48f, 0.005f);
}

TEST_F(WheelModel, ParkedWithBrakesOnTenDegreeSlopeHolds) {
    World w;
    const Quat slope = rot::angleAxis(10.0f, vec::right);
    addGround(w, 500.0f, slope);
    // Rotating the offset as well as the car puts it 0.5 m off the slope along the normal, so the
    // four wheels meet the ground together.
    TestCar car = addTestCar(w, slope * Vec3(0, 0.5f, 0), slope);
    car.setBrake(1500.0f);
    step(w, 50);
    const Vec3 parked = car.root->transform().position();
    // Ten seconds: a car free to roll would gain about 9.81 · sin 10° = 1.7 m/s² and be some 85 m
    // down the slope by then.
    step(w, 500);
    EXPECT_LT(vec::distance(car.root->transform().position(), parked), 0.01f);
    for (auto* wheel : car.wheels) EXPECT_TRUE(wheel->isGrounded());
}

TEST_F(WheelModel, MotorTorqueAcceleratesAsForceOverMass) {
    World w;
    addGround(w);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, 0));
    step(w, 50);
    const float torque = 150.0f;  // per wheel
    car.setMotor(torque);
    step(w, 25);  // let the tyres take up the load
    const float v0 = car.body->velocity().z;
    float worstSlip = 0;
    for (int i = 0; i < 100; ++i) {
        step(w, 1);
        WheelHit hit;
        for (auto* wheel : car.wheels)
            if (wheel->getGroundHit(hit))
                worstSlip = std::max(worstSlip, std::abs(hit.forwardSlip));
    }
    // 100 steps of 0.02 s make the 2 s divided by here.
    const float accel = (car.body->velocity().z - v0) / 2.0f;
    // The drive force less the tyres' rolling resistance.
    const float rolling = car.wheels[0]->rollingResistance() * 9.81f;
    // 4 · 150 / 0.33 / 1200 gives about 1.52 m/s² before rolling resistance. The torque spent on
    // spinning up the wheels themselves is left out, which the 10 % tolerance has to cover.
    const float expected = 4 * torque / car.wheels[0]->radius() / car.body->mass() - rolling;
    EXPECT_NEAR(accel, expected, 0.10f * expected);
    // Slip this far below the curve's peak shows that the torque, not the tyres' grip, set the
    // acceleration; otherwise the formula above would not apply.
    EXPECT_LT(worstSlip, 0.1f);
    EXPECT_GT(car.wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelModel, LockedBrakesStopInSlidingDistance) {
    World w;
    addGround(w, 1000.0f);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, -400.0f));
    step(w, 50);
    // Only the body is given the speed, so the tyres have to drag the wheels up to it. That costs
    // the car a little, which is why v0 is read after the wait.
    car.body->setVelocity(Vec3(0, 0, 25.0f));
    step(w, 25);  // the wheels spin up to the road speed
    const float v0 = car.body->velocity().z;
    const float z0 = car.root->transform().position().z;
    car.setBrake(5000.0f);
    bool sawLock = false;
    for (int i = 0; i < 1500 && car.body->velocity().z > 0.01f; ++i) {
        step(w, 1);
        // The first six steps give the brakes time to stop the wheels, and the slow end of the
        // stop is left out of the lock check.
        if (car.body->velocity().z > 5.0f && i > 5) {
            for (auto* wheel : car.wheels) {
                WheelHit hit;
                ASSERT_TRUE(wheel->getGroundHit(hit));
                EXPECT_GT(hit.forwardSlip, 0.99f);
                EXPECT_EQ(wheel->rpm(), 0.0f);
            }
            sawLock = true;
        }
    }
    // Without this the test could pass with the checks inside the loop skipped throughout.
    EXPECT_TRUE(sawLock);
    // Locked, the tyres sit beyond the asymptote: μ = 0.5 × stiffness 1.
    const float mu = car.wheels[0]->forwardFriction().asymptoteValue;
    // Kinetic energy over friction force: from 25 m/s at μ = 0.5 the car slides about 64 m, well
    // within the ground that lies ahead of z = -400.
    const float expected = v0 * v0 / (2.0f * 9.81f * mu);
    const float travelled = car.root->transform().position().z - z0;
    EXPECT_NEAR(travelled, expected, 0.15f * expected);
    EXPECT_LT(vec::magnitude(car.body->velocity()), 0.05f);
}

// The anti-lock assist holds the wheels near the peak of the curve; the
// hand brake works past it and locks them.
struct AntiLockCase {
    const char* what;
    bool parking;
    bool expectLock;
    float mu;  ///< the grip the stop should show
};

class WheelAntiLock : public WheelModel, public ::testing::WithParamInterface<AntiLockCase> {};

TEST_P(WheelAntiLock, ServiceBrakeRollsNearThePeakHandBrakeLocks) {
    const AntiLockCase& c = GetParam();
    World w;
    addGround(w, 1000.0f);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, -400.0f));
    for (auto* wheel : car.wheels) wheel->setAntiLock(true);
    step(w, 50);
    car.body->setVelocity(Vec3(0, 0, 25.0f));
    step(w, 25);
    const float v0 = car.body->velocity().z;
    const float z0 = car.root->transform().position().z;
    // The flag tells a hand brake from the service brake. Both cases have the assist switched on
    // and the same torque, so the flag alone makes the difference.
    for (auto* wheel : car.wheels) wheel->setBrakeTorque(5000.0f, c.parking);
    int lockedSteps = 0;
    for (int i = 0; i < 1500 && car.body->velocity().z > 0.01f; ++i) {
        step(w, 1);
        // Adds one for each wheel found standing still, so a step with four locked wheels counts
        // four.
        if (car.body->velocity().z > 5.0f && i > 5)
            for (auto* wheel : car.wheels) lockedSteps += wheel->rpm() == 0.0f;
    }
    EXPECT_EQ(lockedSteps > 0, c.expectLock) << c.what;
    // From 25 m/s this is about 34 m for μ = 0.95 and 64 m for 0.5, far enough apart for a 12 %
    // tolerance to tell the two cases from each other.
    const float expected = v0 * v0 / (2.0f * 9.81f * c.mu);
    const float travelled = car.root->transform().position().z - z0;
    EXPECT_NEAR(travelled, expected, 0.12f * expected) << c.what;
}

// Default curves: peak 1 at slip 0.4, 0.5 beyond 0.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WheelAntiLock,
    ::testing::Values(AntiLockCase{"service_brake_with_assist", false, false, 0.95f},
                      AntiLockCase{"hand_brake_past_the_assist", true, true, 0.5f}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(WheelModel, WheelInTheAirSpinsDownUnderItsDamping) {
    World w;
    TestCar car = addTestCar(w, Vec3(0, 50.0f, 0));
    // Without gravity the car stays at its height, so no wheel can reach anything during the 110
    // steps.
    car.body->setUseGravity(false);
    car.wheels[0]->setMotorTorque(100.0f);
    step(w, 10);
    car.wheels[0]->setMotorTorque(0.0f);
    WheelCollider& wheel = *car.wheels[0];
    EXPECT_FALSE(wheel.isGrounded());
    const double omega0 = wheel.angularVelocity();
    ASSERT_GT(omega0, 10.0);
    step(w, 100);
    // 13 sub-steps a step at rest: ω' = ω / (1 + h · rate / I) each.
    const double inertia = 0.5 * wheel.mass() * wheel.radius() * wheel.radius();
    const double h = 0.02 / 13;
    // 100 steps of 13 sub-steps make the exponent 1300.
    const double expected = omega0 / std::pow(1.0 + h * wheel.wheelDampingRate() / inertia, 1300);
    EXPECT_NEAR(wheel.angularVelocity(), expected, 1e-3 * omega0);
    EXPECT_LT(wheel.angularVelocity(), omega0 * 0.9);
    // Undriven wheels never turned.
    EXPECT_EQ(car.wheels[1]->angularVelocity(), 0.0f);
}

TEST_F(WheelModel, SteeringRightTurnsTheCarRight) {
    World w;
    addGround(w);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, 0));
    step(w, 25);
    car.body->setVelocity(Vec3(0, 0, 10.0f));
    step(w, 10);
    car.wheels[0]->setSteerAngle(15.0f);
    car.wheels[1]->setSteerAngle(15.0f);
    step(w, 100);
    EXPECT_GT(car.root->transform().position().x, 1.0f);
    EXPECT_GT(car.body->angularVelocity().y, 0.05f);  // positive yaw turns +z towards +x
}
