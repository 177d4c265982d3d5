// Bad values from outside the car: non-finite control values, non-finite
// torques, and settings a car cannot drive with.

#include "vehicle_fixture.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vehicle_test;

// Gives the car values it cannot use and checks that the damage stays contained. Control values go
// in through a running car, torques and angles through the wheel collider's setters, and bad
// settings through the callback that addCar applies while building. A passing bad value must leave
// the car finite and drivable, while an impossible setting must switch the car off with a single
// error.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One NaN or infinity in a single component is enough to fail the whole vector.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// `field` is a pointer to member, so one test body can spoil whichever float control the case
// names.
struct BadControl {
    const char* label;
    float ScriptedCarControl::*field;
    float value;
};

class CarBadControl : public ::testing::TestWithParam<BadControl> {};

TEST_P(CarBadControl, ANonFiniteValueForAMomentLeavesTheCarDrivable) {
    const BadControl& c = GetParam();
    Rig rig;
    CarProbe* car = rig.addCar();
    rig.step(20);
    // 0.2 s of the bad value at rest and again on the move, each time
    // followed by the driver's foot back on the throttle.
    for (int round = 0; round < 2; ++round) {
        // Clearing first leaves the named field as the only bad input of the round.
        rig.control.Release();
        // Reads as rig.control.*(c.field), since the plain dot binds tighter than the
        // member-pointer operator.
        rig.control.*c.field = c.value;
        rig.step(10);
        rig.control.Release();
        rig.control.AccelerationValue = 1;
        // 60 steps are 1.2 s of throttle, so the second round hits a car that is already rolling.
        rig.step(60);
    }

    EXPECT_TRUE(std::isfinite(car->EngineRPM()));
    for (WheelProbe* w : rig.wheels) EXPECT_TRUE(std::isfinite(w->RPM())) << w->gameObject().name();
    auto* rb = car->gameObject().getComponent<RigidBody>();
    EXPECT_TRUE(finite(rb->velocity()));
    EXPECT_TRUE(finite(car->transform().position()));
    // Still driving forward under throttle, not parked or spun out.
    EXPECT_GT(glm::dot(rb->velocity(), car->transform().forward()), 5.0f);
}

// BrakeReverseInf carries minus infinity, so both signs are covered. The label becomes part of the
// test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, CarBadControl,
    ::testing::Values(BadControl{"AccelerationNaN", &ScriptedCarControl::AccelerationValue, kNaN},
                      BadControl{"AccelerationInf", &ScriptedCarControl::AccelerationValue, kInf},
                      BadControl{"BrakeReverseNaN", &ScriptedCarControl::BrakeReverseValue, kNaN},
                      BadControl{"BrakeReverseInf", &ScriptedCarControl::BrakeReverseValue, -kInf},
                      BadControl{"HorizontalNaN", &ScriptedCarControl::HorizontalValue, kNaN},
                      BadControl{"HorizontalInf", &ScriptedCarControl::HorizontalValue, kInf}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WheelColliderBadValues, NonFiniteTorquesAndAnglesAreRefused) {
    World world;
    auto* wc = world.createObject("Wheel")->addComponent<WheelCollider>();
    wc->setMotorTorque(200);
    wc->setMotorTorque(kNaN);
    // A refused torque reads back as zero and does not keep the earlier 200.
    EXPECT_EQ(wc->motorTorque(), 0.0f);
    wc->setMotorTorque(-kInf);
    EXPECT_EQ(wc->motorTorque(), 0.0f);
    wc->setBrakeTorque(kInf);
    EXPECT_EQ(wc->brakeTorque(), 0.0f);
    wc->setBrakeTorque(kNaN);
    EXPECT_EQ(wc->brakeTorque(), 0.0f);
    wc->setSteerAngle(kNaN);
    EXPECT_EQ(wc->steerAngle(), 0.0f);
    // A refusal does not stick: the next finite value is taken as usual.
    wc->setBrakeTorque(900);
    EXPECT_EQ(wc->brakeTorque(), 900.0f);
}

TEST(WheelColliderBadValues, AWheelSpunPastTheFloatRangeRecovers) {
    Rig rig;
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0));
    car->runSteps = false;  // the test sets the torques itself
    rig.step(20);
    // Index 2 is a rear wheel, one of the driven pair.
    WheelCollider* wc = rig.wheels[2]->WheelContact();
    // A finite torque so large the spin overflows to infinity in one step.
    wc->setMotorTorque(3e38f);
    rig.step(1);
    // Only one step gets the huge torque; the 20 steps after it are the wheel's chance to recover.
    wc->setMotorTorque(0);
    rig.step(20);
    EXPECT_TRUE(std::isfinite(wc->angularVelocity()));
    auto* rb = car->gameObject().getComponent<RigidBody>();
    EXPECT_TRUE(finite(rb->velocity()));
    EXPECT_TRUE(finite(car->transform().position()));
}

// `spoil` is a plain function pointer, so its lambdas can capture nothing. `reason` is a piece of
// the message, not the full text.
struct BadSetup {
    const char* label;
    void (*spoil)(CarProbe&);
    const char* reason;
};

class CarBadSetup : public ::testing::TestWithParam<BadSetup> {};

TEST_P(CarBadSetup, ACarThatCannotDriveIsDisabledWithAnError) {
    const BadSetup& c = GetParam();
    Rig rig;
    // Must exist before addCar, or an error logged during the build would be missed.
    LogCapture log;
    // The spoilers index wheels and gears, so addCar has to fill both before it calls them.
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0), c.spoil);
    rig.control.AccelerationValue = 1;
    rig.step(50);
    EXPECT_FALSE(car->enabled());
    // One error over 50 steps means it is not repeated each step. The assertion also guards the
    // indexing below.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("[Car] CarController: "), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find(c.reason), std::string::npos) << log.errors()[0];
    EXPECT_TRUE(finite(car->transform().position()));
}

// Gear numbers in the messages count from one: the ratio at index 1 is reported as "gear 2".
INSTANTIATE_TEST_SUITE_P(
    Setups, CarBadSetup,
    ::testing::Values(
        BadSetup{"NoForwardGear", [](CarProbe& c) { c.Gearbox.GearsRatio.clear(); },
                 "no forward gear"},
        BadSetup{"ZeroGear", [](CarProbe& c) { c.Gearbox.GearsRatio[1] = 0; }, "gear 2"},
        BadSetup{"InfiniteFinalDrive", [](CarProbe& c) { c.Gearbox.MainRatio = kInf; },
                 "final drive"},
        BadSetup{"NegativeReverse", [](CarProbe& c) { c.Gearbox.ReversGearRatio = -3; },
                 "reverse ratio"},
        BadSetup{"TinyWheel",
                 [](CarProbe& c) {
                     c.Wheels[0]->gameObject().getComponent<WheelCollider>()->setRadius(0.001f);
                 },
                 "wheel \"WheelFL\" has radius"},
        BadSetup{"HeavyWheel",
                 [](CarProbe& c) {
                     // A finite number, so a check for NaN and infinity alone would let it
                     // through; the range matters too.
                     c.Wheels[3]->gameObject().getComponent<WheelCollider>()->setMass(1e9f);
                 },
                 "wheel \"WheelRR\" has mass"},
        BadSetup{"WeightlessBody",
                 [](CarProbe& c) { c.gameObject().getComponent<RigidBody>()->setMass(0.001f); },
                 "the body's mass"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
