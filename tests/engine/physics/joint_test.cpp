/*
 * Drives a locked configurable joint and a limited hinge with steady loads in small worlds, then
 * checks the resulting motion. Helper components attached to the jointed object do the work: one
 * applies a force on each physics step, another records the break callback. Each test sets up the
 * joint, lets the world settle for a few steps, applies the load, and only then reads the joint
 * and body.
 */
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

struct BreakLog : Component, JointBreakListener {
    int count = 0;
    float force = 0;
    void onJointBroken(Joint&, float f) override {
        ++count;
        force = f;
    }
};

// Adds the force afresh in every physics step, so the load on the joint is steady rather than a
// single kick. With the default zero pull it does nothing.
struct Tow : Component {
    Vec3 pull{0, 0, 0};
    void onPhysicsStep() override { gameObject().getComponent<RigidBody>()->addForce(pull); }
};

}  // namespace

TEST(Joints, ConfigurableJointBreaksPastItsBreakForceAndTellsTheOwnerOnce) {
    Log::setStderr(false);
    struct Case {
        float pull;  ///< N
        bool breaks;
    };
    for (Case c : {Case{500.0f, false}, Case{1500.0f, true}}) {
        World w;
        GameObject* o = w.createObject("Trailer");
        auto* body = o->addComponent<RigidBody>();
        body->setMass(10.0f);
        body->setUseGravity(false);
        o->addComponent<BoxCollider>();
        auto* joint = o->addComponent<ConfigurableJoint>();
        joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Locked;
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = JointMotion::Locked;
        joint->apply();
        joint->setBreakForce(1000.0f);
        Ref<ConfigurableJoint> ref(joint);
        auto* log = o->addComponent<BreakLog>();
        int raised = 0;
        joint->jointBroken.subscribe([&](float) { ++raised; });
        step(w, 5);
        o->addComponent<Tow>()->pull = Vec3(c.pull, 0, 0);
        step(w, 50);
        if (!c.breaks) {
            EXPECT_EQ(log->count, 0);
            EXPECT_TRUE(ref);
            EXPECT_NEAR(o->transform().position().x, 0.0f, 0.01f);
            // The joint pushes back against the pull: for 500 N along +x the reported force must
            // lie within 25 N of -500.
            EXPECT_NEAR(joint->currentForce().x, -c.pull, 0.05f * c.pull);
            continue;
        }
        EXPECT_EQ(log->count, 1);
        EXPECT_EQ(raised, 1);
        EXPECT_GT(log->force, 1000.0f);
        EXPECT_FALSE(ref);  // removed with the frame that broke it
        // Free now: it accelerates at F/m for the steps since the break.
        EXPECT_GT(body->velocity().x, 0.9f * c.pull / 10.0f * 0.9f);
    }
}

TEST(Joints, HingeTurnsOnlyAboutItsAxisAndStopsAtItsLimits) {
    Log::setStderr(false);
    World w;
    GameObject* door = w.createObject("Door");
    auto* body = door->addComponent<RigidBody>();
    body->setMass(20.0f);
    body->setUseGravity(false);
    door->addComponent<BoxCollider>()->setSize(Vec3(1, 2, 0.1f));
    door->addComponent<BoxCollider>();
    auto* hinge = door->addComponent<HingeJoint>();
    hinge->setAnchor(Vec3(-0.5f, 0, 0));
    hinge->setAxis(vec::up);
    hinge->useLimits = true;
    hinge->limits = {-30.0f, 30.0f, 0.0f};
    hinge->apply();
    step(w, 2);
    struct Push : Component {
        void onPhysicsStep() override {
            // The 200 about y drives the door into its limit, while the 40 about x tries to tip it
            // off the hinge axis.
            gameObject().getComponent<RigidBody>()->addTorque(Vec3(40, 200, 0));
        }
    };
    door->addComponent<Push>();
    step(w, 150);
    EXPECT_NEAR(std::abs(hinge->angle()), 30.0f, 3.0f);
    const Vec3 e = door->transform().eulerAngles();
    // Brings an angle from 0 to 360 into a signed range, so 330 reads as -30 and a tilt of 359.5
    // as -0.5.
    auto wrapped = [](float deg) { return deg > 180 ? deg - 360 : deg; };
    EXPECT_NEAR(wrapped(e.x), 0.0f, 1.0f);
    EXPECT_NEAR(wrapped(e.z), 0.0f, 1.0f);
    EXPECT_NEAR(std::abs(wrapped(e.y)), 30.0f, 3.0f);
}
