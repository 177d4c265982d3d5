// Air drag on a body: the ½·ρ·Cd·A·v² law.

#include "engine/physics/air_drag.h"
#include "engine/physics/physics_world.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

namespace physics_test {
namespace {

struct Coasting {
    RigidBody* body = nullptr;
    AirDrag* drag = nullptr;
};

Coasting addCoastingBody(World& w, bool kinematic) {
    Coasting c;
    GameObject* o = w.createObject("Body");
    c.body = o->addComponent<RigidBody>();
    c.body->setMass(1000.0f);
    c.body->setUseGravity(false);
    c.body->setKinematic(kinematic);
    o->addComponent<BoxCollider>();
    c.drag = o->addComponent<AirDrag>();
    c.drag->settings = {0.3f, 2.0f, 1.2f};
    c.body->setVelocity(Vec3(0, 0, 30));
    return c;
}

TEST(AirDrag, SlowsABodyAsTheSquareLawSays) {
    World w;
    PhysicsWorld::of(w);
    Coasting c = addCoastingBody(w, false);
    step(w, 500);  // 10 s
    // m·dv/dt = −k·v² gives v = v0 / (1 + k·v0·t / m).
    const float k = 0.5f * 1.2f * 0.3f * 2.0f;
    const float expected = 30.0f / (1.0f + k * 30.0f * 10.0f / 1000.0f);
    EXPECT_NEAR(c.body->velocity().z, expected, 0.01f * expected);
    EXPECT_NEAR(c.body->velocity().x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.drag->forceAt(10.0f), k * 100.0f);
}

// A body removed from under the drag is not reached for again; the drag
// goes on doing nothing rather than reading freed memory.
TEST(AirDrag, ABodyRemovedFromUnderItIsLeftAlone) {
    World w;
    PhysicsWorld::of(w);
    Coasting c = addCoastingBody(w, false);
    step(w, 5);
    w.destroy(c.body);
    step(w, 5);
    // A new body on the object is a body the drag was never set up for.
    auto* fresh = c.drag->gameObject().addComponent<RigidBody>();
    fresh->setUseGravity(false);
    fresh->setVelocity(Vec3(0, 0, 30));
    step(w, 50);
    EXPECT_FLOAT_EQ(fresh->velocity().z, 30.0f);
}

}  // namespace
}  // namespace physics_test
