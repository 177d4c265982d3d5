// The wheel's commands, slip smoothing and normalisation, and damage.

#include "vehicle_fixture.h"

#include "kit/vehicle/object_ground_entity.h"

#include <gtest/gtest.h>

#include <new>

namespace vehicle_test {
namespace {

TEST(Wheel, SlipSmoothingHalvesTowardsTheNewValue) {
    Rig rig;
    rig.addCar();
    WheelProbe* w = rig.wheels[0];
    const float expected[] = {0.5f, 0.75f, 0.875f, 0.9375f};
    for (float e : expected) {
        w->UpdateSlip(1.0f, -1.0f);
        EXPECT_FLOAT_EQ(w->CurrentForwardSlip(), e);
        EXPECT_FLOAT_EQ(w->CurrentSidewaysSlip(), e);
    }
}

TEST(Wheel, NormalisedSlipFromBothCurves) {
    struct Case {
        float forward, sideways, expected;
    };
    // Both curves 0.4 / 0.8: forward counts from the extremum, sideways from the asymptote.
    for (const Case& c :
         {Case{0.6f, 0, 0.5f}, Case{0, 0.6f, 0}, Case{0, 1.2f, 1}, Case{0, 1.0f, 0.5f}}) {
        Rig rig;
        rig.addCar();
        WheelProbe* w = rig.wheels[0];
        WheelFrictionCurve curve{0.4f, 1, 0.8f, 0.5f, 1};
        w->WheelContact()->setForwardFriction(curve);
        w->WheelContact()->setSidewaysFriction(curve);
        // Two smoothing rounds from zero land at 0.75 of the value; feed what reaches it.
        w->UpdateSlip(c.forward * 2, c.sideways * 2);
        EXPECT_FLOAT_EQ(w->CurrentForwardSlip(), c.forward);
        EXPECT_NEAR(w->SlipNormalized(), c.expected, 1e-5f) << c.forward << " " << c.sideways;
    }
}

TEST(Wheel, CommandsRespectTheWheelsRole) {
    Rig rig;
    rig.addCar();
    WheelProbe* front = rig.wheels[0];  // steered, not driven, no hand brake
    front->SetHandBrake(true);
    EXPECT_FLOAT_EQ(front->WheelContact()->brakeTorque(), 0.0f);
    front->SetMotorTorque(100, false);
    EXPECT_FLOAT_EQ(front->WheelContact()->motorTorque(), 0.0f);
    front->SetMotorTorque(100, true);
    EXPECT_FLOAT_EQ(front->WheelContact()->motorTorque(), 100.0f);
    front->SteerPercent = -0.5f;
    front->SetSteerAngle(20);
    EXPECT_FLOAT_EQ(front->WheelContact()->steerAngle(), -10.0f);
    WheelProbe* rear = rig.wheels[2];
    rear->SetBrakeTorque(0.5f);
    EXPECT_FLOAT_EQ(rear->WheelContact()->brakeTorque(), 750.0f);
    rear->SetHandBrake(false);  // also releases the service brake
    EXPECT_FLOAT_EQ(rear->WheelContact()->brakeTorque(), 0.0f);
}

TEST(Wheel, AirborneWheelLosesSlipAndTakesTheDefaultSurface) {
    Rig rig;
    rig.addCar(Vec3(0, 30, 0));
    WheelProbe* w = rig.wheels[0];
    GroundConfig ice{};
    ice.Caption = "Ice";
    ice.WheelStiffness = 0.2f;
    w->SetCurrentGroundConfig(&ice);
    w->UpdateSlip(1, 1);
    rig.step(1);
    EXPECT_FLOAT_EQ(w->CurrentForwardSlip(), 0.0f);
    EXPECT_FLOAT_EQ(w->SlipNormalized(), 0.0f);
    EXPECT_EQ(w->CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig(&rig.world));
    EXPECT_FLOAT_EQ(w->WheelContact()->forwardFriction().stiffness, 1.0f);
}

TEST(Wheel, EmptyOrRepeatedSurfaceKeepsTheFriction) {
    Rig rig;
    rig.addCar();
    WheelProbe* w = rig.wheels[0];
    GroundConfig mud{};
    mud.WheelStiffness = 0.35f;
    w->SetCurrentGroundConfig(&mud);
    EXPECT_FLOAT_EQ(w->WheelContact()->sidewaysFriction().stiffness, 0.35f);
    auto curve = w->WheelContact()->forwardFriction();
    curve.stiffness = 0.9f;  // changed behind the wheel's back
    w->WheelContact()->setForwardFriction(curve);
    w->SetCurrentGroundConfig(&mud);
    EXPECT_FLOAT_EQ(w->WheelContact()->forwardFriction().stiffness, 0.9f);
    w->SetCurrentGroundConfig(nullptr);
    EXPECT_FLOAT_EQ(w->WheelContact()->sidewaysFriction().stiffness, 0.35f);
}

// A surface made where a destroyed one stood has the same address; the
// wheel still takes its friction.
TEST(Wheel, ANewSurfaceAtAGoneSurfacesAddressIsApplied) {
    Rig rig;
    rig.addCar();
    WheelProbe* w = rig.wheels[0];
    alignas(GroundConfig) unsigned char place[sizeof(GroundConfig)];
    auto* gone = new (place) GroundConfig{};
    gone->WheelStiffness = 0.35f;
    gone->RollingResistanceScale = 2.0f;
    w->SetCurrentGroundConfig(gone);
    gone->~GroundConfig();
    auto* fresh = new (place) GroundConfig{};
    fresh->WheelStiffness = 0.8f;
    fresh->RollingResistanceScale = 1.5f;
    w->SetCurrentGroundConfig(fresh);
    EXPECT_FLOAT_EQ(w->WheelContact()->forwardFriction().stiffness, 0.8f);
    EXPECT_FLOAT_EQ(w->WheelContact()->sidewaysFriction().stiffness, 0.8f);
    EXPECT_FLOAT_EQ(w->WheelContact()->surfaceRollingFactor(), 1.5f);
    fresh->~GroundConfig();
}

// The wheel keeps the world's GroundDetection between steps: a surface
// given to the touched ground later, one that takes over from a destroyed
// one, and a GroundDetection that replaces a destroyed one are still what
// the wheel takes.
TEST(Wheel, SurfaceFollowsTheGroundAndAReplacedGroundDetection) {
    Rig rig;
    rig.addCar();
    WheelProbe* w = rig.wheels[0];
    rig.step(5);
    ASSERT_NE(w->GetHit().collider, nullptr);
    GameObject& ground = w->GetHit().collider->gameObject();
    GroundDetection* first = GroundDetection::Instance(rig.world);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w->CurrentGroundConfig(), &first->DefaultGroundConfig);

    auto* gravel = ground.addComponent<ObjectGroundEntity>();
    gravel->GroundConfig.Caption = "Gravel";
    gravel->GroundConfig.WheelStiffness = 0.6f;
    // Found once the ground's empty answer is searched again.
    rig.step(static_cast<int>(GroundDetection::kNoEntityRecheckSeconds / Time::kFixedDeltaTime) +
             2);
    EXPECT_EQ(GroundDetection::GetGroundEntity(&ground), gravel);
    EXPECT_EQ(w->CurrentGroundConfig(), &gravel->GroundConfig);
    EXPECT_FLOAT_EQ(w->WheelContact()->forwardFriction().stiffness, 0.6f);
    // With the first surface gone, the ground's other one.
    auto* mud = ground.addComponent<ObjectGroundEntity>();
    mud->GroundConfig.Caption = "Mud";
    mud->GroundConfig.WheelStiffness = 0.3f;
    rig.step(1);
    EXPECT_EQ(w->CurrentGroundConfig(), &gravel->GroundConfig);
    rig.world.destroy(gravel);
    rig.step(2);
    EXPECT_EQ(w->CurrentGroundConfig(), &mud->GroundConfig);
    EXPECT_FLOAT_EQ(w->WheelContact()->forwardFriction().stiffness, 0.3f);

    // A new GroundDetection in place of the first: its own cache and default.
    rig.world.destroyImmediate(&first->gameObject());
    auto* second = rig.world.createObject("GroundDetection2")->addComponent<GroundDetection>();
    second->DefaultGroundConfig.Caption = "Sand";
    second->DefaultGroundConfig.WheelStiffness = 0.45f;
    ASSERT_EQ(GroundDetection::Instance(rig.world), second);
    rig.world.destroy(mud);
    rig.step(2);
    EXPECT_EQ(w->CurrentGroundConfig(), &second->DefaultGroundConfig);
    EXPECT_FLOAT_EQ(w->WheelContact()->sidewaysFriction().stiffness, 0.45f);
    // Airborne, the same default.
    rig.car->transform().setPosition(Vec3(0, 30, 0));
    rig.step(2);
    EXPECT_EQ(w->CurrentGroundConfig(), &second->DefaultGroundConfig);
}

TEST(Wheel, VisualDamageAccumulatesAndDeathDropsTheWheel) {
    Rig rig;
    GameObject* rim = nullptr;
    // The rim goes under the view before the wheel is created, so it is one of its ViewChilds.
    CarProbe* car = rig.addCar(Vec3(0, 0.6f, 0), [&](CarProbe&) {
        rim = rig.world.createObject("Rim",
                                     &rig.wheels[1]->WheelView.get()->gameObject().transform());
    });
    WheelProbe* w = rig.wheels[1];
    rig.step(30);
    EXPECT_TRUE(car->VehicleIsGrounded());
    w->SetDamage(40);
    w->SetDamage(60);
    // 100 of 100 initial health in two hits: the full 5 degrees about up.
    EXPECT_NEAR(rot::angle(rim->transform().localRotation(), rot::identity), 5.0f, 1e-3f);
    EXPECT_TRUE(w->IsDead());
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_FALSE(w->enabled());
    EXPECT_FALSE(w->WheelContact()->enabled());
    EXPECT_EQ(w->WheelView->parent(), nullptr);
    EXPECT_NE(w->WheelView->gameObject().getComponent<RigidBody>(), nullptr);
    EXPECT_TRUE(car->VehicleIsGrounded());  // from the other three
}

}  // namespace
}  // namespace vehicle_test
