// A quiet world skips its static and sleeping objects each step; whatever
// game code then does to one of them must still reach the physics.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

// Runs enough frames without any change for the world to settle; the default 100 make 2 s of
// simulated time.
void quietSteps(World& w, int n = 100) {
    for (int i = 0; i < n; ++i) w.frame(kStep);
}

// Casts straight down from y = 10 to y = -10 at z = 0 and compares the nearest collider. False
// means either that nothing was hit or that something else was met first, so a caller can't tell
// the two apart.
bool hitsAt(World& w, float x, Collider* expect) {
    RaycastHit hit;
    if (!PhysicsWorld::of(w).raycast(Vec3(x, 10, 0), -vec::up, 20, hit)) return false;
    return hit.collider == expect;
}

struct Case {
    const char* what;
    // Gets both the parent and the box, so a case can act on the box directly or only through its
    // parent.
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
             // Only the parent is touched. The box sits at the parent's origin, so its world
             // position becomes x = -30 although its own local position never changes.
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
        // Proves the box was hittable beforehand; otherwise the cases that expect it to be gone
        // could pass without the change doing anything.
        ASSERT_TRUE(hitsAt(w, 0, collider));
        c.change(*holder, *box);
        // A single frame is all the change gets to reach the physics.
        w.frame(kStep);
        EXPECT_EQ(hitsAt(w, c.hitX, collider), c.present);
        // Cases that move the box must also clear its old place at x = 0. Cases with hitX 0 have
        // already looked there.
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
    // Switched off before the first frame, so the quiet steps run with the collider inactive from
    // the start.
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
    // The floor is 1 m thick and centred at y = -0.5, which puts its top at y = 0. The crate at y
    // = 0.5 therefore starts out resting on it instead of falling.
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
    // The ray at x = 0 still meets the floor here; the result is false because the collider it
    // finds is not the crate's.
    EXPECT_FALSE(hitsAt(w, 0, collider));
    // Further steps show that the new place lasts: the body neither returns to its old pose nor
    // sinks into the floor or drifts off.
    quietSteps(w, 10);
    EXPECT_NEAR(crate->transform().position().x, 10.0f, 0.01f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

// A body added or switched on mid-run takes the colliders on its object and
// below it, from a body above or from the static world; colliders elsewhere
// stay where they were.
TEST(PhysicsStep, ABodyAddedOrSwitchedOnTakesTheCollidersBelowIt) {
    // One change to the scene and the body each collider should belong to afterwards, named by the
    // object that holds the body.
    struct Ownership {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything and get all
        // they need as arguments.
        void (*change)(World& w, GameObject& car, GameObject& door, GameObject& crate);
        const char* doorBody;   ///< object whose body the door is part of, or null: static
        const char* hullBody;   ///< the same for the hull
        const char* crateBody;  ///< the same for the crate, never part of the car
    };
    const Ownership cases[] = {
        {"nothing changes", [](World&, GameObject&, GameObject&, GameObject&) {}, "Car", "Car",
         nullptr},
        {"the door breaks off as a body of its own",
         [](World&, GameObject&, GameObject& door, GameObject&) {
             door.addComponent<RigidBody>()->setMass(20);
         },
         "Door", "Car", nullptr},
        {"the car's body goes, then a new one comes",
         [](World& w, GameObject& car, GameObject&, GameObject&) {
             w.destroy(car.getComponent<RigidBody>());
             // Frames without any body on the car, so the new body has to take over colliders that
             // the physics has already stepped without the old one.
             for (int i = 0; i < 2; ++i) w.frame(kStep);
             car.addComponent<RigidBody>()->setMass(1000);
         },
         "Car", "Car", nullptr},
        {"the door's own body is switched off and on",
         [](World& w, GameObject&, GameObject& door, GameObject&) {
             auto* body = door.addComponent<RigidBody>();
             body->setMass(20);
             // Lets the door run as its own body before it is switched off, and the frames after
             // that let the switch-off take effect before it comes back.
             for (int i = 0; i < 2; ++i) w.frame(kStep);
             door.setActive(false);
             for (int i = 0; i < 2; ++i) w.frame(kStep);
             door.setActive(true);
         },
         "Door", "Car", nullptr},
        {"the crate gets a body",
         [](World&, GameObject&, GameObject&, GameObject& crate) {
             crate.addComponent<RigidBody>()->setMass(50);
         },
         "Car", "Car", "Crate"},
    };
    for (const Ownership& c : cases) {
        World w;
        Log::setStderr(false);
        // Without gravity nothing falls, so the parts stay under the fixed x positions that the
        // rays probe later.
        PhysicsWorld::of(w).setGravity(Vec3(0));
        GameObject* car = w.createObject("Car");
        car->addComponent<RigidBody>()->setMass(1000);
        GameObject* hull = w.createObject("Hull", &car->transform());
        hull->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 1, 4));
        GameObject* door = w.createObject("Door", &car->transform());
        // The hull reaches x = 0.9 and the door spans 1.1 to 1.3, so a ray at 1.2 can meet only
        // the door, and a door with its own body starts clear of the hull.
        door->transform().setLocalPosition(Vec3(1.2f, 0, 0));
        door->addComponent<BoxCollider>()->setSize(Vec3(0.2f, 1, 1.2f));
        GameObject* crate = w.createObject("Crate");
        crate->transform().setPosition(Vec3(-6, 0, 0));
        crate->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 1));
        // The first ownership is settled before the change, which makes each case a change in
        // mid-run rather than part of the setup.
        for (int i = 0; i < 3; ++i) w.frame(kStep);
        c.change(w, *car, *door, *crate);
        for (int i = 0; i < 3; ++i) w.frame(kStep);

        // Names the owner of whatever lies at x. "no hit" is kept apart from "static", so a
        // collider lost from the physics can't pass for one in the static world.
        const auto bodyAt = [&w](float x) -> std::string {
            RaycastHit hit;
            if (!PhysicsWorld::of(w).raycast(Vec3(x, 10, 0), -vec::up, 20, hit)) return "no hit";
            return hit.rigidBody ? hit.rigidBody->gameObject().name() : "static";
        };
        const auto expected = [](const char* body) { return std::string(body ? body : "static"); };
        EXPECT_EQ(bodyAt(1.2f), expected(c.doorBody)) << c.what << ": the door";
        EXPECT_EQ(bodyAt(0), expected(c.hullBody)) << c.what << ": the hull";
        EXPECT_EQ(bodyAt(-6), expected(c.crateBody)) << c.what << ": the crate";
    }
}
