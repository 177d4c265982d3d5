// A quiet world skips its static and sleeping objects each step; whatever
// game code then does to one of them must still reach the physics.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

void quietSteps(World& w, int n = 100) {
    for (int i = 0; i < n; ++i) w.frame(kStep);
}

bool hitsAt(World& w, float x, Collider* expect) {
    RaycastHit hit;
    if (!PhysicsWorld::of(w).raycast(Vec3(x, 10, 0), -vec::up, 20, hit)) return false;
    return hit.collider == expect;
}

struct Case {
    const char* what;
    std::function<void(GameObject& holder, GameObject& box)> change;
    float hitX;    ///< where the box is looked for afterwards
    bool present;  ///< whether it is found there
};

}  // namespace

TEST(PhysicsStep, ChangesToAStaticColliderAfterQuietStepsReachThePhysics) {
    Log::setStderr(false);
    const Case cases[] = {
        {"moved",
         [](GameObject&, GameObject& b) {
             b.transform().setPosition({20, 0, 0});
         },
         20, true},
        {"moved with its parent",
         [](GameObject& h, GameObject&) {
             h.transform().setPosition({-30, 0, 0});
         },
         -30, true},
        {"collider switched off",
         [](GameObject&, GameObject& b) { b.getComponent<BoxCollider>()->setEnabled(false); }, 0,
         false},
        {"object deactivated", [](GameObject&, GameObject& b) { b.setActive(false); }, 0, false},
        {"parent deactivated", [](GameObject& h, GameObject&) { h.setActive(false); }, 0, false},
        {"destroyed",
         [](GameObject&, GameObject& b) { b.world()->destroy(b.getComponent<BoxCollider>()); }, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* holder = w.createObject("Holder");
        GameObject* box = w.createObject("Box", &holder->transform());
        auto* collider = box->addComponent<BoxCollider>();
        collider->setSize({2, 2, 2});
        quietSteps(w);
        ASSERT_TRUE(hitsAt(w, 0, collider));
        c.change(*holder, *box);
        w.frame(kStep);
        EXPECT_EQ(hitsAt(w, c.hitX, collider), c.present);
        if (c.hitX != 0) {
            EXPECT_FALSE(hitsAt(w, 0, collider)) << "left behind";
        }
    }
}

TEST(PhysicsStep, ACollidersSwitchedBackOnAfterQuietStepsIsHitAgain) {
    Log::setStderr(false);
    World w;
    GameObject* box = w.createObject("Box");
    auto* collider = box->addComponent<BoxCollider>();
    collider->setSize({2, 2, 2});
    box->setActive(false);
    quietSteps(w);
    EXPECT_FALSE(hitsAt(w, 0, collider));
    box->setActive(true);
    w.frame(kStep);
    EXPECT_TRUE(hitsAt(w, 0, collider));
}

TEST(PhysicsStep, ASleepingBodyPutElsewhereByGameCodeIsThere) {
    Log::setStderr(false);
    World w;
    GameObject* floor = w.createObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({100, 1, 100});
    GameObject* crate = w.createObject("Crate");
    crate->transform().setPosition({0, 0.5f, 0});
    auto* body = crate->addComponent<RigidBody>();
    body->setMass(10);
    auto* collider = crate->addComponent<BoxCollider>();
    quietSteps(w, 300);  // long enough to fall asleep
    ASSERT_TRUE(hitsAt(w, 0, collider));
    crate->transform().setPosition({10, 0.5f, 0});
    w.frame(kStep);
    EXPECT_TRUE(hitsAt(w, 10, collider));
    EXPECT_FALSE(hitsAt(w, 0, collider));
    quietSteps(w, 10);
    EXPECT_NEAR(crate->transform().position().x, 10.0f, 0.01f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}
