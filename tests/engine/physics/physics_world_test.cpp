/*
 * Runs small scenes through the physics world and checks motion and rest, ray and sphere queries,
 * trigger and contact callbacks, collision filters and terrain. Each test builds a World of its
 * own, adds objects whose colliders move only if a rigid body goes with them, and compares poses,
 * velocities, query results or logged events with values worked out by hand. Where time matters,
 * step counts carry it: 50 steps make one second, so a changed start position or speed means
 * counting the steps again. Events are gathered by a logging component placed on the objects under
 * test and read after stepping.
 */
#include "engine/physics/physics_world.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain_collider.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using namespace physics_test;

namespace {

// Counts the callbacks its object receives. The impulse is summed over the first contact and the
// ongoing ones, because a hit can be spread over several steps and only the sum can equal the
// change in momentum.
struct EventLog : Component {
    int entered = 0, left = 0, began = 0, ongoing = 0;
    Vec3 impulse{0, 0, 0};
    Collision first;
    void onVolumeEntered(Collider&) override { ++entered; }
    void onVolumeLeft(Collider&) override { ++left; }
    void onContactBegan(const Collision& c) override {
        // The counter is compared before it goes up, so only the very first contact is kept and
        // later ones leave it alone.
        if (began++ == 0) first = c;
        impulse += c.impulse;
    }
    void onContactOngoing(const Collision& c) override {
        ++ongoing;
        impulse += c.impulse;
    }
};

// A mass of zero or less adds no rigid body, which makes the box static. Callers that then ask
// such a box for its RigidBody would find none.
GameObject* addBox(World& w, const Vec3& at, const Vec3& size, float mass, int layer = 0) {
    GameObject* o = w.createObject("Box");
    o->transform().setPosition(at);
    o->setLayer(layer);
    if (mass > 0) o->addComponent<RigidBody>()->setMass(mass);
    o->addComponent<BoxCollider>()->setSize(size);
    return o;
}

class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

}  // namespace

TEST_F(PhysicsWorldTest, FreeFallFollowsGravity) {
    World w;
    GameObject* ball = w.createObject("Ball");
    ball->transform().setPosition(Vec3(0, 100, 0));
    auto* body = ball->addComponent<RigidBody>();
    ball->addComponent<SphereCollider>();
    step(w, 100);
    const float t = 2.0f, g = 9.81f;
    // After 2 s the speed is 9.81 · 2 = 19.62 m/s, and the tolerance of 0.5 % allows about 0.1
    // m/s.
    EXPECT_NEAR(body->velocity().y, -g * t, 0.005f * g * t);
    // The fixed step integrates position from the new velocity, which runs
    // ahead of ½·g·t² by h/t = 1 % after 2 s.
    const float fallen = 100.0f - ball->transform().position().y;
    // 100 steps of 0.02 s give 9.81 · 0.0004 · 5050 = 19.82 m against the exact 19.62 m. That 1 %
    // excess has to fit in the tolerance, hence 1.2 % here and not the 0.5 % used for the speed.
    EXPECT_NEAR(fallen, 0.5f * g * t * t, 0.012f * 0.5f * g * t * t);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, BoxComesToRestWithoutSinkingOrJitter) {
    World w;
    addGround(w);
    GameObject* box = addBox(w, Vec3(0, 1.5f, 0), Vec3(1, 1, 1), 10.0f);
    auto* body = box->getComponent<RigidBody>();
    // The box falls 1 m, which takes about 0.45 s; 75 steps are 1.5 s and leave it a second to
    // settle before measuring starts.
    step(w, 75);
    float lowest = 1e9f, highest = -1e9f, fastest = 0;
    for (int i = 0; i < 50; ++i) {
        step(w, 1);
        float y = box->transform().position().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        fastest = std::max(fastest, vec::magnitude(body->velocity()));
    }
    EXPECT_GT(lowest, 0.5f - 0.01f);  // half its size above the ground
    EXPECT_LT(highest, 0.5f + 0.01f);
    // The height itself may be off by a centimetre, but its spread over the second may not exceed
    // a millimetre: a constant offset is accepted, jitter is not.
    EXPECT_LT(highest - lowest, 0.001f);
    EXPECT_LT(fastest, 0.001f);
}

// A box dropped on the two-triangle ground in different places and turns,
// also on a slope its friction holds, settles within the same 1.5 s and then
// stays put. A contact point swapped in the manifold may still nudge it by a
// few mm/s now and then; the faults this catches rock it at tens of mm/s or
// let it slide off down the slope.
struct RestCase {
    const char* name;
    float yawDegrees;
    Vec3 at;             ///< where it is dropped from, m
    float slopeDegrees;  ///< ground tilt about x
};

// GoogleTest picks this up by name and type, so a failing case is reported by its name rather than
// by its raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

class RestingBox : public ::testing::TestWithParam<RestCase> {
protected:
    void SetUp() override { Log::setStderr(false); }
};

TEST_P(RestingBox, SettlesAndStaysStill) {
    const RestCase& c = GetParam();
    World w;
    addGround(w, 500.0f, rot::euler(c.slopeDegrees, 0, 0));
    GameObject* box = addBox(w, c.at, Vec3(1, 1, 1), 10.0f);
    // The box is turned about the vertical only, not tilted with the ground, so on the 8° slope it
    // lands on an edge and must first tip flat.
    box->transform().setRotation(rot::euler(0, c.yawDegrees, 0));
    auto* body = box->getComponent<RigidBody>();
    step(w, 75);
    // Drift is measured from this one pose and not from step to step, so a slow creep adds up. A
    // steady slide of 4 mm/s would pass the speed limit below but make 4 mm in the second, over
    // the 1 mm allowed.
    const Vec3 settled = box->transform().position();
    float fastest = 0, drift = 0;
    for (int i = 0; i < 50; ++i) {
        step(w, 1);
        fastest = std::max(fastest, vec::magnitude(body->velocity()));
        drift = std::max(drift, vec::magnitude(box->transform().position() - settled));
    }
    EXPECT_LT(fastest, 0.005f);  // m/s
    EXPECT_LT(drift, 0.001f);    // m
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestingBox,
    ::testing::Values(RestCase{"AcrossTheDiagonal", 0, Vec3(0, 1.5f, 0), 0},
                      RestCase{"TurnedAndOffCentre", 17, Vec3(3, 1.5f, 1.1f), 0},
                      RestCase{"CornerOnTheDiagonal", 45, Vec3(-7, 1.5f, -2.6f), 0},
                      RestCase{"OnASlope", 0, Vec3(0, 1.5f, 0), 8},
                      RestCase{"TurnedOnASlope", 30, Vec3(2, 1.5f, 0.74f), 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, RaycastsRespectMasksAndIgnoreTriggers) {
    World w;
    GameObject* trigger = addBox(w, Vec3(0, 0, 5), Vec3(1, 1, 1), 0);
    trigger->getComponent<BoxCollider>()->setTrigger(true);
    GameObject* near = addBox(w, Vec3(0, 0, 10), Vec3(1, 1, 1), 0, 3);
    GameObject* far = addBox(w, Vec3(0, 0, 15), Vec3(1, 1, 1), 2.0f, 0);
    far->getComponent<RigidBody>()->setUseGravity(false);
    // No step runs in this test, so the queries must find colliders that were only just added.
    PhysicsWorld& pw = PhysicsWorld::of(w);

    RaycastHit hit;
    ASSERT_TRUE(pw.raycast(Vec3(0, 0, 0), vec::forward, 100, hit));
    EXPECT_EQ(hit.collider, near->getComponent<BoxCollider>());
    // The near face of the box at z = 10 is half a metre before its centre, and its normal points
    // back at the ray's start.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidBody, nullptr);

    // With layer 3 masked out the ray passes the near box and meets the far one at 15 - 0.5 =
    // 14.5.
    ASSERT_TRUE(pw.raycast(Vec3(0, 0, 0), vec::forward, 100, hit, ~LayerMask::of(3)));
    EXPECT_EQ(hit.collider, far->getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidBody, far->getComponent<RigidBody>());
    EXPECT_NEAR(hit.point.z, 14.5f, 1e-3f);

    EXPECT_FALSE(pw.raycast(Vec3(0, 0, 0), vec::forward, 100, hit, LayerMask::of(5)));
    EXPECT_FALSE(pw.raycast(Vec3(0, 0, 0), vec::forward, 9.0f, hit));  // too short

    std::vector<RaycastHit> hits;
    // Two and not three, as the trigger at z = 5 is left out. The count is asserted because the
    // next line indexes both hits, which must come nearest first.
    ASSERT_EQ(pw.raycastAll(Vec3(0, 0, 0), vec::forward, 100, hits), 2);
    EXPECT_LT(hits[0].distance, hits[1].distance);

    ASSERT_TRUE(pw.sphereCast(Vec3(0, 0, 0), 0.25f, vec::forward, 100, hit));
    EXPECT_EQ(hit.collider, near->getComponent<BoxCollider>());
}

TEST_F(PhysicsWorldTest, TriggerEnterAndLeaveFireOnceEach) {
    World w;
    GameObject* zone = addBox(w, Vec3(0, 0, 0), Vec3(2, 2, 2), 0);
    zone->getComponent<BoxCollider>()->setTrigger(true);
    auto* zoneLog = zone->addComponent<EventLog>();
    GameObject* ball = w.createObject("Ball");
    ball->transform().setPosition(Vec3(-5, 0, 0));
    auto* body = ball->addComponent<RigidBody>();
    body->setUseGravity(false);
    ball->addComponent<SphereCollider>()->setRadius(0.25f);
    auto* ballLog = ball->addComponent<EventLog>();
    body->setVelocity(Vec3(5, 0, 0));
    // The ball covers 5 m in 50 steps and stands at x = 0. The zone spans -1 to 1, so with its
    // radius of 0.25 the ball went in at about x = -1.25; after 50 more steps it is at x = 5, well
    // outside.
    step(w, 50);  // in the middle of the zone
    EXPECT_EQ(zoneLog->entered, 1);
    EXPECT_EQ(zoneLog->left, 0);
    EXPECT_EQ(ballLog->entered, 1);
    step(w, 50);
    EXPECT_EQ(zoneLog->entered, 1);
    EXPECT_EQ(zoneLog->left, 1);
    EXPECT_EQ(ballLog->left, 1);
    EXPECT_EQ(zoneLog->began, 0);  // triggers never make contacts
}

TEST_F(PhysicsWorldTest, ColliderSwitchedOffOrDestroyedInsideATriggerLeavesIt) {
    World w;
    GameObject* zone = addBox(w, Vec3(0, 0, 0), Vec3(4, 4, 4), 0);
    zone->getComponent<BoxCollider>()->setTrigger(true);
    auto* log = zone->addComponent<EventLog>();
    // Both boxes start inside the zone, which reaches 2 m each way, and 1.5 m apart from each
    // other, so each entry or leave counted comes from the switches below and not from motion.
    GameObject* a = addBox(w, Vec3(-1, 0, 0), Vec3(0.5f, 0.5f, 0.5f), 1.0f);
    GameObject* b = addBox(w, Vec3(1, 0, 0), Vec3(0.5f, 0.5f, 0.5f), 1.0f);
    a->getComponent<RigidBody>()->setUseGravity(false);
    b->getComponent<RigidBody>()->setUseGravity(false);
    step(w, 2);
    ASSERT_EQ(log->entered, 2);
    a->getComponent<BoxCollider>()->setEnabled(false);
    step(w, 2);
    EXPECT_EQ(log->left, 1);
    // The leave must be reported even though the collider that left no longer exists by the time
    // the step runs.
    w.destroy(b);
    step(w, 2);
    EXPECT_EQ(log->left, 2);
    // Nothing has moved, yet switching on again counts as a new entry: 2 + 1 = 3.
    a->getComponent<BoxCollider>()->setEnabled(true);
    step(w, 2);
    EXPECT_EQ(log->entered, 3);
}

TEST_F(PhysicsWorldTest, HeadOnHitReportsRelativeVelocityAndImpulse) {
    World w;
    // A child collider: its contacts reach the body's object.
    GameObject* a = w.createObject("A");
    a->transform().setPosition(Vec3(0, 0, -3));
    auto* bodyA = a->addComponent<RigidBody>();
    bodyA->setMass(2.0f);
    bodyA->setUseGravity(false);
    GameObject* part = w.createObject("Part", &a->transform());
    part->addComponent<BoxCollider>();
    // The log sits on the body's object while the collider is on its child, so the counts also
    // show that events travel up to the body.
    auto* logA = a->addComponent<EventLog>();
    GameObject* b = addBox(w, Vec3(0, 0, 3), Vec3(1, 1, 1), 1.0f);
    auto* bodyB = b->getComponent<RigidBody>();
    bodyB->setUseGravity(false);
    auto* logB = b->addComponent<EventLog>();
    bodyA->setVelocity(Vec3(0, 0, 5));
    bodyB->setVelocity(Vec3(0, 0, -5));
    const float p0 = 2.0f * 5 - 1.0f * 5;
    // The facing sides are 5 m apart and close at 10 m/s, so they meet after about 25 of the 60
    // steps.
    step(w, 60);
    ASSERT_EQ(logA->began, 1);
    ASSERT_EQ(logB->began, 1);
    EXPECT_EQ(logA->first.gameObject, b);
    EXPECT_EQ(logA->first.rigidBody, bodyB);
    EXPECT_EQ(logA->first.thisCollider, part->getComponent<BoxCollider>());
    EXPECT_EQ(logB->first.gameObject, a);
    // Each side sees its own velocity minus the other's: 5 - (-5) = 10 for one, -10 for the other.
    EXPECT_NEAR(logA->first.relativeVelocity.z, 10.0f, 0.5f);
    EXPECT_NEAR(logB->first.relativeVelocity.z, -10.0f, 0.5f);
    EXPECT_GT(logA->first.contactCount, 0);
    EXPECT_NEAR(logA->first.contacts[0].normal.z, -1.0f, 1e-3f);
    // Momentum is kept, and the impulse reported is the change of each body's momentum.
    const float pa = 2.0f * bodyA->velocity().z, pb = 1.0f * bodyB->velocity().z;
    EXPECT_NEAR(pa + pb, p0, 0.05f * p0);
    // The first body starts with momentum 2 · 5 = 10 and the second with -5, so each sum is
    // compared with final minus initial momentum.
    EXPECT_NEAR(logA->impulse.z, pa - 2.0f * 5, 0.05f * 10.0f);
    EXPECT_NEAR(logB->impulse.z, pb + 1.0f * 5, 0.05f * 10.0f);
}

TEST_F(PhysicsWorldTest, IgnoredPairsAndLayersNeverCollide) {
    enum Filter { None, IgnorePair, LayerOff };
    // The unfiltered run is the control: it proves that the box does land on this floor, so
    // falling through in the other two is the filter's doing.
    for (Filter f : {None, IgnorePair, LayerOff}) {
        World w;
        GameObject* floor = addBox(w, Vec3(0, -0.5f, 0), Vec3(10, 1, 10), 0, 9);
        GameObject* box = addBox(w, Vec3(0, 1, 0), Vec3(1, 1, 1), 1.0f, 8);
        auto* log = box->addComponent<EventLog>();
        PhysicsWorld& pw = PhysicsWorld::of(w);
        if (f == IgnorePair)
            pw.ignoreCollision(*floor->getComponent<BoxCollider>(),
                               *box->getComponent<BoxCollider>());
        if (f == LayerOff) pw.setLayerCollision(8, 9, false);
        step(w, 100);
        const float y = box->transform().position().y;
        if (f == None) {
            EXPECT_NEAR(y, 0.5f, 0.01f);
            EXPECT_EQ(log->began, 1);
        } else {
            // Two seconds of free fall from y = 1 end near y = -18.8, so -5 leaves a wide margin.
            EXPECT_LT(y, -5.0f) << "filter " << f;
            EXPECT_EQ(log->began, 0) << "filter " << f;
        }
    }
}

TEST_F(PhysicsWorldTest, TerrainCarriesHeightsAndPaintWeights) {
    World w;
    GameObject* g = w.createObject("Terrain");
    // Puts the middle of the 20 m square over the world origin, so world x = 5 is terrain x = 15.
    g->transform().setPosition(Vec3(-10, 0, -10));
    auto* terrain = g->addComponent<TerrainCollider>();
    // 3 × 3 samples over 20 × 20 m: a ridge along z at x = 0.
    terrain->setHeights(3, 3, {0, 2, 0, 0, 2, 0, 0, 2, 0}, Vec3(20, 0, 20));
    // 2 × 2 cells, 2 layers: asphalt on the left half, grass on the right.
    terrain->setAlphamap(2, 2, 2, {1, 0, 0, 1, 1, 0, 0, 1});
    PhysicsWorld& pw = PhysicsWorld::of(w);
    RaycastHit hit;
    ASSERT_TRUE(pw.raycast(Vec3(0, 10, 0), -vec::up, 20, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_EQ(hit.collider, terrain);
    ASSERT_TRUE(pw.raycast(Vec3(5, 10, 3), -vec::up, 20, hit));
    // Local x = 15 lies halfway between the ridge sample of 2 m and the edge sample of 0 m, which
    // gives 1 m.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    // heightAt takes terrain coordinates, here the same spot as the ray above, while
    // dominantLayerAt below takes world positions.
    EXPECT_NEAR(terrain->heightAt(15, 13), 1.0f, 1e-4f);
    EXPECT_EQ(terrain->dominantLayerAt(Vec3(-5, 0, 5)), 0);
    EXPECT_EQ(terrain->dominantLayerAt(Vec3(5, 0, -5)), 1);
    EXPECT_FLOAT_EQ(terrain->alphamapWeight(1, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(terrain->alphamapWeight(5, 0, 1), 0.0f);  // outside
}
