// Coupling a two-wheel trailer to the small test car on the real physics:
// reach, the button, slack reeled in, brakes once tight, a breaking joint,
// a trailer without its support leg; and the centre-of-mass helper.

#include "kit/vehicle/trailer_controller.h"
#include "engine/physics/configurable_joint.h"
#include "kit/vehicle/set_comrb.h"
#include "vehicle_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vehicle_test {
namespace {

constexpr int kCouplingLayer = 13;

// A test car with a hand-built trailer standing behind it, driven through `control`. The event
// subscription captures `this`, so the rig has to stay where it was built and must not be copied
// or moved.
struct TrailerRig : Rig {
    TrailerController* trailer = nullptr;
    BoxCollider* volume = nullptr;
    std::array<Wheel*, 2> trailerWheels{};
    int events = 0;

    /// The trailer `gap` m behind the car's coupling point.
    explicit TrailerRig(float gap = 0.1f, bool leg = true, float breakForce = 5000000) {
        addCar();
        world.beginBatch();
        GameObject* hitch = world.createObject("Hitch", &car->transform());
        hitch->transform().setLocalPosition(Vec3(0, 0.3f, -2.2f));
        car->TrailerConnectorPosition.reset(&hitch->transform());
        car->TrailerConnectorMask = LayerMask::of(kCouplingLayer);
        car->OnConnectTrailer.subscribe([this] { ++events; });

        // Worked back from the hitch. With the car at the origin and a gap of 0.5, the root lands
        // at z -4.6 and its connector, 1.9 m ahead, at -2.7. The 1.4 m long volume centred there
        // reaches to -2.0, so the hitch at -2.2 is still inside it. A gap of more than 0.7 would
        // leave the hitch outside.
        const float z = -2.2f - gap - 1.9f;
        GameObject* root = world.createObject("Trailer");
        root->transform().setPosition(Vec3(0, 0.6f, z));
        root->addComponent<RigidBody>()->setMass(400);
        auto* box = root->addComponent<BoxCollider>();
        box->setSize(Vec3(1.6f, 0.5f, 2.4f));
        box->setCenter(Vec3(0, 0.5f, 0));
        GameObject* connector = world.createObject("Connector", &root->transform());
        connector->transform().setLocalPosition(Vec3(0, 0.3f, 1.9f));
        GameObject* v = world.createObject("CouplingVolume", &root->transform());
        v->setLayer(kCouplingLayer);
        v->transform().setLocalPosition(Vec3(0, 0.3f, 1.9f));
        volume = v->addComponent<BoxCollider>();
        volume->setSize(Vec3(1.0f, 1.0f, 1.4f));
        volume->setTrigger(true);
        // Stays null without a leg, and that null is what reaches TrailerSupportObject below.
        GameObject* support = nullptr;
        if (leg) {
            // A small jockey wheel carries the nose while uncoupled.
            support = world.createObject("Support", &root->transform());
            support->transform().setLocalPosition(Vec3(0, 0, 1.6f));
            auto* jockey = support->addComponent<WheelCollider>();
            jockey->setRadius(0.15f);
            jockey->setMass(5);
        }
        trailer = root->addComponent<TrailerController>();
        trailer->TrailerConnectorPosition.reset(&connector->transform());
        trailer->TrailerSupportObject.reset(support);
        // The lowered position matches where the leg was built; once coupled, its target is 0.4 m
        // higher.
        trailer->DisconnectedSupportPosition = Vec3(0, 0, 1.6f);
        trailer->ConnectedSupportPosition = Vec3(0, 0.4f, 1.6f);
        trailer->JointConfig.BrakeForce = breakForce;
        for (int i = 0; i < 2; ++i) {
            GameObject* o = world.createObject(i ? "WheelR" : "WheelL", &root->transform());
            // The axle lies 0.2 m behind the box's middle, which leaves the nose heavy and gives
            // the leg something to carry.
            o->transform().setLocalPosition(Vec3(i ? 0.8f : -0.8f, 0, -0.2f));
            o->addComponent<WheelCollider>()->setRadius(0.33f);
            auto* w = o->addComponent<Wheel>();
            w->MaxBrakeTorque = 800;
            trailerWheels[size_t(i)] = w;
            trailer->Wheels.emplace_back(w);
        }
        world.endBatch();
        // Without its leg the trailer tips onto its nose and, its wheels free,
        // rolls back out of reach: that one is coupled as soon as it is seen.
        step(leg ? 25 : 1);
    }
    // With no joint this gives -1, so a lost joint is not mistaken for a tight coupling's 0 or for
    // slack still left.
    float slack() const {
        auto* j = trailer->CouplingJoint();
        return j ? j->linearLimit.limit : -1;
    }
};

TEST(TrailerController, TheButtonWithNoTrailerInReachDoesNothing) {
    Rig rig;
    rig.addCar();
    int events = 0;
    rig.car->OnConnectTrailer.subscribe([&] { ++events; });
    rig.step(5);
    rig.car->TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(rig.car->ConnectedTrailer(), nullptr);
    EXPECT_FALSE(rig.car->CanConnectTrailer());
}

TEST(TrailerController, ATrailerInReachCouplesAndUncouplesWithTheButton) {
    TrailerRig rig;
    ASSERT_TRUE(rig.car->CanConnectTrailer());
    EXPECT_EQ(rig.car->NearestTrailer(), rig.trailer);
    rig.car->TryConnectDisconnectTrailer();
    EXPECT_EQ(rig.car->ConnectedTrailer(), rig.trailer);
    EXPECT_EQ(rig.trailer->ConnectedToCar(), rig.car);
    ASSERT_NE(rig.trailer->CouplingJoint(), nullptr);
    EXPECT_EQ(rig.trailer->CouplingJoint()->connectedBody(), rig.car->RB());
    // This is the target, not the leg's present position, so it can be checked without stepping.
    EXPECT_EQ(rig.trailer->SupportTargetPos(), rig.trailer->ConnectedSupportPosition);
    EXPECT_EQ(rig.events, 1);
    // Leaving the volume while coupled changes nothing.
    rig.car->onVolumeLeft(*rig.volume);
    EXPECT_TRUE(rig.car->CanConnectTrailer());
    EXPECT_EQ(rig.car->NearestTrailer(), rig.trailer);
    rig.car->TryConnectDisconnectTrailer();
    EXPECT_EQ(rig.car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(rig.trailer->ConnectedToCar(), nullptr);
    EXPECT_EQ(rig.trailer->SupportTargetPos(), rig.trailer->DisconnectedSupportPosition);
    EXPECT_EQ(rig.events, 2);
    // The links and the leg's target are checked right after the press, the joint's removal one
    // step later.
    rig.step(1);
    EXPECT_EQ(rig.trailer->CouplingJoint(), nullptr);
    // Uncoupled, leaving the volume takes the trailer out of reach.
    rig.car->onVolumeLeft(*rig.volume);
    EXPECT_FALSE(rig.car->CanConnectTrailer());
    EXPECT_EQ(rig.car->NearestTrailer(), nullptr);
}

TEST(TrailerController, TheSlackIsReeledInThenSnapsToZero) {
    TrailerRig rig(0.5f);
    ASSERT_TRUE(rig.car->CanConnectTrailer());
    rig.car->TryConnectDisconnectTrailer();
    // Read from the joint rather than assumed, since the bodies have settled for 25 steps and the
    // gap may no longer be exactly 0.5.
    const float start = rig.slack();
    EXPECT_NEAR(start, 0.5f, 0.1f);  // the gap between the coupling points
    float expected = start;
    int steps = 0;
    // Each 0.02 s step takes off 4 % of what is left: 0.5, 0.48, 0.4608 and so on. From 0.5 the
    // slack drops below 0.01 after 96 steps, about 1.9 s, inside the 3 s allowed below.
    while (expected >= 0.01f) {
        rig.step(1);
        expected -= expected * 0.02f * 2;
        ++steps;
        ASSERT_NEAR(rig.slack(), expected, 1e-5f) << "step " << steps;
    }
    // The last looped step left a little under 0.01, still not zero. This one must set exactly 0,
    // which shrinking by a fixed share would not reach.
    rig.step(1);
    EXPECT_EQ(rig.slack(), 0);
    EXPECT_LT(steps * 0.02f, 3.0f);
    // The coupling points have met.
    rig.step(50);
    EXPECT_LT(glm::length(rig.car->TrailerConnectorPosition->position() -
                          rig.trailer->TrailerConnectorPosition->position()),
              0.05f);
}

TEST(TrailerController, TheTrailerBrakesWithTheCarOnlyOnceTight) {
    TrailerRig rig(0.5f);
    rig.car->TryConnectDisconnectTrailer();
    // Gives the larger of the two wheels' torques, so a 0 proves that neither one brakes.
    auto brakeOnTrailer = [&] {
        float most = 0;
        for (Wheel* w : rig.trailerWheels)
            most = std::max(most, w->gameObject().getComponent<WheelCollider>()->brakeTorque());
        return most;
    };
    // Roll forward, then brake while the slack is still being taken up.
    auto rollThenBrake = [&] {
        rig.control.BrakeReverseValue = 0;
        rig.control.AccelerationValue = 1;
        rig.step(50);
        rig.control.AccelerationValue = 0;
        rig.control.BrakeReverseValue = 1;
        rig.step(2);
    };
    // This takes 52 steps, so of 0.5 m about 0.06 m of slack is left (0.5 × 0.96^52) and the joint
    // is not yet tight.
    rollThenBrake();
    ASSERT_GT(rig.slack(), 0);
    // Without this, a car that was not braking at all would let the zero torque below pass for the
    // wrong reason.
    ASSERT_GT(rig.car->CurrentBrake(), 0);
    EXPECT_EQ(brakeOnTrailer(), 0);
    rig.control.BrakeReverseValue = 0;  // held on, the stopped car would reverse
    // With these 100 steps and the next 52 the joint has had over 200 since coupling, about twice
    // what it needs to tighten.
    rig.step(100);
    rollThenBrake();
    ASSERT_EQ(rig.slack(), 0);
    ASSERT_GT(rig.car->CurrentBrake(), 0);
    // The car's brake scales the trailer wheel's own MaxBrakeTorque of 800: a brake of 0.5 gives
    // 400.
    EXPECT_NEAR(brakeOnTrailer(), rig.car->CurrentBrake() * 800, 1e-3f);
}

TEST(TrailerController, APullPastTheBreakForceUncouplesInTheNextStep) {
    TrailerRig rig(0.1f, true, 50);  // a joint that gives at 50 N
    rig.car->TryConnectDisconnectTrailer();
    // Shows that the trailer did couple; otherwise the loop below would end before its first step.
    ASSERT_EQ(rig.events, 1);
    rig.control.AccelerationValue = 1;
    for (int i = 0; i < 200 && rig.car->ConnectedTrailer(); ++i) rig.step(1);
    EXPECT_EQ(rig.car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(rig.trailer->ConnectedToCar(), nullptr);
    // One event for the coupling and one for the break, so a broken joint is announced just as the
    // button's release is.
    EXPECT_EQ(rig.events, 2);
}

TEST(TrailerController, ATrailerWithoutItsSupportLegSaysSoOnceAndStillTows) {
    // Declared before the rig, because the message is already logged while the rig is being built.
    LogCapture log;
    TrailerRig rig(0.1f, false);
    EXPECT_EQ(log.count("[Trailer] trailer without TrailerSupportObject"), 1);
    rig.car->TryConnectDisconnectTrailer();
    rig.control.AccelerationValue = 0.6f;
    rig.step(150);
    EXPECT_EQ(rig.car->ConnectedTrailer(), rig.trailer);
    EXPECT_GT(rig.car->CurrentSpeed(), 3);
    EXPECT_GT(rig.trailer->CurrentSpeed(), 3);
    EXPECT_EQ(log.count("[Trailer] trailer without TrailerSupportObject"), 1);
}

// One object has a rigid body, which takes ComPos as its centre of mass. The other has none, so
// the component logs a line with its object's name and is gone within two steps.
TEST(SetCOMRB, PutsTheCentreOfMassOrRemovesItself) {
    Rig rig;
    LogCapture log;
    GameObject* with = rig.world.createObject("Box");
    auto* rb = with->addComponent<RigidBody>();
    with->addComponent<BoxCollider>();
    with->addComponent<SetCOMRB>()->ComPos = Vec3(0, -0.3f, 0.2f);
    GameObject* without = rig.world.createObject("Lonely");
    auto* lonely = without->addComponent<SetCOMRB>();
    (void)lonely;
    rig.step(2);
    EXPECT_NEAR(glm::length(rb->centerOfMass() - Vec3(0, -0.3f, 0.2f)), 0, 1e-5f);
    EXPECT_TRUE(log.contains("[Lonely.SetCOMRB] Without Rigidbody"));
    EXPECT_EQ(without->getComponent<SetCOMRB>(), nullptr);
}

}  // namespace
}  // namespace vehicle_test
