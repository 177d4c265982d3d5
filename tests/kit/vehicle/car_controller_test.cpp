// Engine, gearbox, steering and brakes of CarController, case by case.

#include "vehicle_fixture.h"

#include "kit/vehicle/damageable_object.h"

#include <gtest/gtest.h>

namespace vehicle_test {
namespace {

// Tests the car's drive logic by calling its steps by hand and comparing the outcome with worked
// numbers. Most cases build a fresh rig and clear runSteps so that the car does not step itself,
// then set controls, gear, revs or motion and call the step under test. Where pedals matter,
// EngineStep runs first, because it takes in the pedal values that the transmission, brake and
// spin-help steps then work from. Tests without pedals call SteeringStep alone, and the gearbox
// layout is read without stepping at all.
TEST(CarGearbox, RatioLayoutAndGearIndex) {
    Rig rig;
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0), [](CarProbe& c) {
        c.Gearbox.GearsRatio = {3.5f, 2.1f};
    });
    // Reverse comes first, then neutral, then the forward gears, each times the final drive of 4:
    // 3.5 × 4 = 14 and 2.1 × 4 = 8.4.
    const std::vector<float> expected = {-12.8f, 0, 14, 8.4f};
    ASSERT_EQ(car->AllGearsRatio().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(car->AllGearsRatio()[i], expected[i], 1e-5f) << i;
    // Two entries stand ahead of first gear, so gear 2 is found at index 3.
    car->SetCurrentGear(2);
    EXPECT_EQ(car->CurrentGearIndex(), 3);
    EXPECT_FLOAT_EQ(car->MaxMotorTorque(), 150.0f);  // 300 over two drive wheels
}

TEST(CarGearbox, ShiftTimingIgnoresASecondShiftMeanwhile) {
    Rig rig;
    CarProbe* car = rig.addCar();
    car->runSteps = false;
    // Setting the gear directly starts no shift timer, or the NextGear below would be ignored.
    car->SetCurrentGearDirect(1);
    car->NextGear();
    EXPECT_EQ(car->CurrentGear(), 2);
    EXPECT_FLOAT_EQ(car->ChangeGearTimer(), 0.3f);
    car->NextGear();
    EXPECT_EQ(car->CurrentGear(), 2);
    // 0.3 s of zero torque under full throttle, then drive again.
    rig.control.AccelerationValue = 1;
    car->SetEngineRPM(3000);
    // Puts the upshift point out of reach; an automatic shift would restart the timer and spoil
    // the count.
    car->Engine.RPMToNextGear = 9000;
    int zeroSteps = 0;
    // 20 steps are 0.4 s, so the shift ends inside the loop and the last steps show drive again.
    for (int i = 0; i < 20; ++i) {
        car->EngineStep(0.02f);
        car->TransmissionStep(0.02f);
        if (rig.wheels[2]->WheelContact()->motorTorque() == 0) ++zeroSteps;
    }
    // 15 steps of 0.02 s, one more when the float timer keeps a crumb.
    EXPECT_GE(zeroSteps, 15);
    EXPECT_LE(zeroSteps, 16);
    EXPECT_GT(rig.wheels[2]->WheelContact()->motorTorque(), 0.0f);
}

// Both cases have the revs for an upshift under full throttle and differ only in slip: 0.6 holds
// first gear and 0.1 lets second in.
TEST(CarGearbox, WheelspinBlocksUpshift) {
    struct Case {
        float slip;
        int gearAfter;
    };
    for (const Case& c : {Case{0.6f, 1}, Case{0.1f, 2}}) {
        Rig rig;
        CarProbe* car = rig.addCar();
        rig.step(30);  // settle on the wheels
        car->runSteps = false;
        car->SetCurrentGearDirect(1);
        car->SetEngineRPM(6700);
        rig.control.AccelerationValue = 1;
        // A step of zero length takes in the pedal without letting engine time pass.
        car->EngineStep(0.0f);
        // Set after the settling steps and with no world step in between, so TransmissionStep sees
        // exactly this slip.
        for (auto* w : rig.wheels) w->SetForwardSlip(c.slip);
        car->TransmissionStep(0.02f);
        EXPECT_EQ(car->CurrentGear(), c.gearAfter) << "slip " << c.slip;
    }
}

// The fixed seed makes the count repeatable. For 2000 trips at one in five the expected count is
// 400, and the spread of the share is about 0.009, so a margin of 0.03 leaves more than three
// times that.
TEST(CarEngine, LimiterTripsAndBackfiresAboutOneInFive) {
    Rig rig;
    CarProbe* car = rig.addCar();
    car->runSteps = false;
    engine::Random random(42);
    car->SetRandom(&random);
    int backfires = 0;
    car->BackFireAction.subscribe([&] { ++backfires; });
    rig.control.AccelerationValue = 1;
    const int trips = 2000;
    // Each round trips the limiter afresh at 6800 and then waits it out. The 0.1 s timer takes
    // five steps of 0.02 s, and a sixth is allowed for rounding.
    for (int i = 0; i < trips; ++i) {
        car->SetEngineRPM(6800);
        car->EngineStep(0.02f);
        ASSERT_TRUE(car->InCutOff());
        ASSERT_FLOAT_EQ(car->CutOffTimer(), 0.1f);
        // Run the limiter out: it pulls the engine towards 6400, then snaps there.
        for (int k = 0; k < 6 && car->InCutOff(); ++k) {
            const float before = car->EngineRPM();
            car->EngineStep(0.02f);
            // The falling-revs check holds only while the limiter is active, as the step that ends
            // it sets the revs outright.
            if (car->InCutOff()) {
                ASSERT_LT(car->EngineRPM(), before);
            }
        }
        ASSERT_FALSE(car->InCutOff());
    }
    EXPECT_NEAR(backfires / float(trips), 0.2f, 0.03f);
}

TEST(CarEngine, BoostLastsItsReserve) {
    Rig rig;
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0), [](CarProbe& c) { c.Engine.EnableBoost = true; });
    car->runSteps = false;
    rig.control.BoostValue = true;
    int boosted = 0;
    // 3 s of holding the button, longer than the reserve, so boost must end by itself after about
    // 100 steps.
    for (int i = 0; i < 150; ++i) {
        car->EngineStep(0.02f);
        if (car->InBoost()) ++boosted;
    }
    EXPECT_NEAR(boosted * 0.02f, 2.0f, 0.021f);  // 2 s, give or take the float crumb of one step
    EXPECT_FLOAT_EQ(car->BoostAmount(), 0.0f);
}

TEST(CarEngine, HalfEngineHealthHalvesTheThrottle) {
    Rig rig;
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0), [&](CarProbe& c) {
        // The engine part is made inside the callback so that the car has it from the start.
        auto* part =
            rig.world.createObject("Engine", &c.transform())->addComponent<DamageableObject>();
        c.EngineDamageableObject.reset(part);
    });
    car->runSteps = false;
    car->EngineDamageableObject->SetDamage(50);
    rig.control.AccelerationValue = 0.8f;
    car->EngineStep(0.02f);
    EXPECT_FLOAT_EQ(car->EngineHealth(), 0.5f);
    // Half health scales the pedal: 0.8 × 0.5 = 0.4.
    EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 0.4f);
}

// From third gear the reset raises one change to 0. From neutral it raises none, as the gear stays
// the same.
TEST(CarEngine, ResetLeavesNeutralAtIdle) {
    for (int gear : {3, 0}) {
        Rig rig;
        CarProbe* car = rig.addCar();
        car->runSteps = false;
        car->SetCurrentGearDirect(gear);
        car->SetEngineRPM(5000);
        std::vector<int> raised;
        // Subscribed after the gear is set, so only changes made by the reset are recorded.
        car->OnChangeGearAction.subscribe([&](int g) { raised.push_back(g); });
        car->ResetVehicle();
        EXPECT_EQ(car->CurrentGear(), 0);
        EXPECT_FLOAT_EQ(car->EngineRPM(), car->MinRPM());
        EXPECT_EQ(raised, gear != 0 ? std::vector<int>{0} : std::vector<int>{});
    }
}

// The limit scales the full 25 degrees: 0.4 × 25 = 10. The first step covers 1.6 degrees, so the
// angle arrives in the seventh step and must then stay there.
TEST(CarSteering, SteerLimitAndRate) {
    Rig rig;
    CarProbe* car = rig.addCar();
    car->runSteps = false;
    car->SetCurrentGearDirect(3);
    rig.control.HorizontalValue = 1;
    car->SetState(30, 0);
    car->SteeringStep(0.02f);
    // Limit 0.4 at 30 m/s: aims at 10 degrees, moving 0.4 × 200 degrees/s.
    EXPECT_NEAR(car->CurrentSteerAngle(), 0.4f * 200 * 0.02f, 1e-4f);
    for (int i = 0; i < 50; ++i) car->SteeringStep(0.02f);
    EXPECT_NEAR(car->CurrentSteerAngle(), 10.0f, 1e-4f);
    EXPECT_NEAR(rig.wheels[0]->WheelContact()->steerAngle(), 10.0f, 1e-4f);
    // Rear wheels do not steer.
    EXPECT_FLOAT_EQ(rig.wheels[2]->WheelContact()->steerAngle(), 0.0f);
    // At a standstill and sliding backwards the full angle is there.
    for (float va : {0.0f, 150.0f}) {
        // The first case is 0.5 m/s straight ahead, the second 10 m/s with the velocity 150
        // degrees off the nose. Neither may reduce the steering angle.
        car->SetState(va == 0 ? 0.5f : 10.0f, va);
        for (int i = 0; i < 200; ++i) car->SteeringStep(0.02f);
        EXPECT_NEAR(car->CurrentSteerAngle(), 25.0f, 1e-3f) << va;
    }
}

// The steering control is left alone, so the angle comes from the help itself. A 20-degree slide
// gives 16 degrees in second gear, and reverse gives none.
TEST(CarSteering, DriftHelpAimsIntoTheSlideInForwardGears) {
    struct Case {
        int gear;
        float expected;
    };
    for (const Case& c : {Case{2, 16.0f}, Case{-1, 0.0f}}) {
        Rig rig;
        CarProbe* car = rig.addCar();
        car->runSteps = false;
        car->SetCurrentGearDirect(c.gear);
        car->SetState(10, 20);
        for (int i = 0; i < 200; ++i) car->SteeringStep(0.02f);
        EXPECT_NEAR(car->CurrentSteerAngle(), c.expected, 1e-3f) << "gear " << c.gear;
    }
}

TEST(CarBrakes, HandBrakeHoldsOnlyItsWheels) {
    Rig rig;
    CarProbe* car = rig.addCar();
    car->runSteps = false;
    // The pedal is fully down as well, yet the front wheels stay free: the hand brake takes the
    // place of the foot brake.
    rig.control.BrakeReverseValue = 1;
    rig.control.HandBrakeValue = true;
    car->EngineStep(0.02f);
    car->BrakeStep();
    EXPECT_FLOAT_EQ(rig.wheels[0]->WheelContact()->brakeTorque(), 0.0f);
    EXPECT_FLOAT_EQ(rig.wheels[1]->WheelContact()->brakeTorque(), 0.0f);
    EXPECT_FLOAT_EQ(rig.wheels[2]->WheelContact()->brakeTorque(), 1500.0f);
    // Both pedals: the driven wheels go unbraked, the others brake.
    rig.control.HandBrakeValue = false;
    rig.control.AccelerationValue = 1;
    rig.control.BrakeReverseValue = 0.5f;
    car->EngineStep(0.02f);
    car->BrakeStep();
    // Half the pedal gives half of the 1500 maximum.
    EXPECT_FLOAT_EQ(rig.wheels[0]->WheelContact()->brakeTorque(), 750.0f);
    EXPECT_FLOAT_EQ(rig.wheels[3]->WheelContact()->brakeTorque(), 0.0f);
}

// Both pedals are down with the steering hard left in first gear, so speed alone decides whether
// the help acts.
TEST(CarSteering, SpinHelpOnlyAtWalkingPace) {
    struct Case {
        float speed;
        bool acts;
    };
    for (const Case& c : {Case{0.5f, true}, Case{2.0f, false}}) {
        Rig rig;
        CarProbe* car = rig.addCar();
        car->runSteps = false;
        rig.control.AccelerationValue = 1;
        rig.control.BrakeReverseValue = 1;
        rig.control.HorizontalValue = -1;
        car->SetCurrentGearDirect(1);
        car->EngineStep(0.02f);
        // A known yaw rate to start from: if the help stays out, exactly 0.5 must remain.
        car->RB()->setAngularVelocity(Vec3(0, 0.5f, 0));
        car->SetState(c.speed, 0);
        car->SteeringStep(0.02f);
        const float yaw = car->RB()->angularVelocity().y;
        // When the help acts it replaces the yaw rate and does not add to it, and the minus sign
        // follows the steering at -1.
        const float expected =
            c.acts ? -5 * car->Steer.HandBrakeAngularHelpCurve.evaluate(0.5f) : 0.5f;
        EXPECT_NEAR(yaw, expected, 1e-4f) << c.speed;
    }
}

}  // namespace
}  // namespace vehicle_test
