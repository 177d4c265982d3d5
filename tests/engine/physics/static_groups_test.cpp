// Static colliders merged into shared objects must behave as the separate
// colliders did: the same contacts, the same ray and sweep hits, naming the
// same pieces, and every later change to one piece still reaching physics.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
// At 3° a piece the line covers half the ring, from 0° to 177°.
constexpr int kPieces = 60;
// Neighbouring centres are 2 · 40 · sin 1.5° = 2.09 m apart and a piece is 2.2 m long, so the
// pieces overlap a little and the line has no gaps.
constexpr float kRingRadius = 40.0f;  ///< m, the barrier line bends round this

// Collects names and not pointers, because the runs being compared live in different worlds. A set
// also drops the order and number of contacts, so only which pieces were touched has to agree.
struct ContactNames : Component {
    std::set<std::string> touched;
    void onContactBegan(const Collision& c) override { touched.insert(c.collider->name()); }
};

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.frame(kStep);
}

/// A ground slab and a bent line of barrier pieces, 1 m high, the way a road
/// builder lays them out.
void buildLine(World& w, bool merge) {
    // Set before the first collider is created, so the whole line is built under the one setting.
    PhysicsWorld::of(w).setMergeStaticColliders(merge);
    GameObject* ground = w.createObject("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->addComponent<BoxCollider>()->setSize(Vec3(400, 1, 400));
    for (int i = 0; i < kPieces; ++i) {
        const float a = 3.0f * i;  // degrees round the ring
        const Quat r = rot::angleAxis(a, vec::up);
        GameObject* o = w.createObject("Piece" + std::to_string(i));
        // The same rotation places the piece on the ring and turns it, so its long side follows
        // the ring and its 0.3 m side points at the centre.
        o->transform().setPositionAndRotation(r * Vec3(0, 0.5f, kRingRadius), r);
        o->addComponent<BoxCollider>()->setSize(Vec3(2.2f, 1, 0.3f));
    }
}

// Repeats the placement in buildLine; the two must change together, or the rays and drops in these
// tests miss their pieces.
Vec3 pieceCentre(int i) {
    return rot::angleAxis(3.0f * i, vec::up) * Vec3(0, 0.5f, kRingRadius);
}

struct MotionCase {
    const char* what;
    Vec3 start;
    Vec3 velocity;
    Vec3 size;
    int steps;
};

struct Outcome {
    Vec3 position;
    Quat rotation;
    std::set<std::string> touched;
};

// Plays one case in a fresh world, so two calls differ only in the merge flag. The results are
// returned as values since the world and its objects end with the call.
Outcome run(const MotionCase& c, bool merge) {
    World w;
    buildLine(w, merge);
    GameObject* o = w.createObject("Mover");
    o->transform().setPosition(c.start);
    auto* body = o->addComponent<RigidBody>();
    body->setMass(50);
    o->addComponent<BoxCollider>()->setSize(c.size);
    auto* log = o->addComponent<ContactNames>();
    body->setVelocity(c.velocity);
    steps(w, c.steps);
    return {o->transform().position(), o->transform().rotation(), log->touched};
}

class StaticGroupsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

}  // namespace

TEST_F(StaticGroupsTest, ABodyMovesAndTouchesAsItDidOnSeparateColliders) {
    // The centre starts at y = 1.3 and the box is 0.5 m high, so it drops 5 cm onto the piece's
    // top at y = 1.
    const Vec3 top = pieceCentre(10) + Vec3(0, 0.8f, 0);
    const Vec3 inside = pieceCentre(20) * 0.9f + Vec3(0, 0.3f, 0);
    // The two minus signs cancel: the velocity is 8 m/s outward, from 36 m off the centre towards
    // the line at 40 m.
    const Vec3 across = -vec::normalized(pieceCentre(20)) * -8.0f;
    // In the third case the box starts at 39.2 m, just inside the line, and heads off along the
    // tangent. The line curves inward across its path, so it scrapes over joints between pieces,
    // where merging is most likely to show.
    const MotionCase cases[] = {
        {"dropped onto the top of a piece", top, Vec3(0), Vec3(0.6f, 0.5f, 0.6f), 150},
        {"slid into the line", inside, across, Vec3(1, 0.6f, 1), 150},
        {"slid along the line, over several pieces", pieceCentre(30) * 0.98f + Vec3(0, 0.3f, 0),
         rot::angleAxis(90.0f, vec::up) * vec::normalized(pieceCentre(30)) * 10.0f,
         Vec3(1, 0.6f, 1), 150},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome apart = run(c, false);
        const Outcome merged = run(c, true);
        // Without a contact the two sets would be equal by being empty and the case would prove
        // nothing.
        EXPECT_FALSE(apart.touched.empty());
        EXPECT_EQ(merged.touched, apart.touched);
        EXPECT_LT(vec::distance(merged.position, apart.position), 0.02f);
        // A quaternion and its negative are the same rotation, hence the absolute value. 0.9999
        // allows a difference of about 1.6°.
        EXPECT_GT(std::abs(glm::dot(merged.rotation, apart.rotation)), 0.9999f);
    }
}

TEST_F(StaticGroupsTest, RaysAndSweepsNameTheSamePieceAtTheSameDistance) {
    World apart, merged;
    buildLine(apart, false);
    buildLine(merged, true);
    steps(apart, 3);
    steps(merged, 3);
    EXPECT_GT(PhysicsWorld::of(merged).staticGroupCount(), 0);
    // There are 60 pieces and the ground, so with a leaf for each collider the merged world must
    // get by with fewer than about 15.
    EXPECT_LT(PhysicsWorld::of(merged).broadphaseStats().staticLeaves,
              PhysicsWorld::of(apart).broadphaseStats().staticLeaves / 4);
    for (int i = 0; i < kPieces; i += 7) {
        SCOPED_TRACE(i);
        // The ray starts 32 m from the ring's centre and meets the inner face after about 7.85 m,
        // low enough to stay within the piece's height.
        const Vec3 from = pieceCentre(i) * 0.8f;
        const Vec3 dir = vec::normalized(pieceCentre(i) - from);
        RaycastHit a, m;
        ASSERT_TRUE(PhysicsWorld::of(apart).raycast(from, dir, 20, a));
        ASSERT_TRUE(PhysicsWorld::of(merged).raycast(from, dir, 20, m));
        EXPECT_EQ(m.collider->name(), "Piece" + std::to_string(i));
        EXPECT_EQ(m.collider->name(), a.collider->name());
        // Ray distances and normals must be equal exactly; only the sphere sweep further down is
        // given a millimetre.
        EXPECT_EQ(m.distance, a.distance);
        EXPECT_EQ(m.normal, a.normal);
        EXPECT_EQ(m.rigidBody, nullptr);

        // Down onto the piece's top, then through the line and the ground.
        const Vec3 above = pieceCentre(i) + Vec3(0, 5, 0);
        std::vector<RaycastHit> allA, allM;
        // The neighbours overlap only near the ends, so a ray down the middle meets one piece top
        // at 4.5 m and the ground at 5.5 m.
        ASSERT_EQ(PhysicsWorld::of(apart).raycastAll(above, -vec::up, 20, allA), 2);
        ASSERT_EQ(PhysicsWorld::of(merged).raycastAll(above, -vec::up, 20, allM), 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(allM[k].collider->name(), allA[k].collider->name());
            EXPECT_EQ(allM[k].distance, allA[k].distance);
        }

        ASSERT_TRUE(PhysicsWorld::of(apart).sphereCast(from, 0.25f, dir, 20, a));
        ASSERT_TRUE(PhysicsWorld::of(merged).sphereCast(from, 0.25f, dir, 20, m));
        EXPECT_EQ(m.collider->name(), a.collider->name());
        EXPECT_NEAR(m.distance, a.distance, 1e-3f);
    }
}

TEST_F(StaticGroupsTest, AWheeledCarDrivesIntoTheLineAsItDidOnSeparateColliders) {
    auto drive = [](bool merge) {
        World w;
        buildLine(w, merge);
        const Vec3 start = pieceCentre(15) * 0.7f + Vec3(0, 0.6f, 0);
        // Aims at a piece 9° further round than the start, so the car meets the line at a slant
        // and not head-on.
        const Quat heading = rot::lookRotation(vec::normalized(pieceCentre(18) - start));
        physics_test::TestCar car = physics_test::addTestCar(w, start, heading);
        auto* log = car.root->addComponent<ContactNames>();
        car.setMotor(300);
        steps(w, 200);
        return Outcome{car.root->transform().position(), car.root->transform().rotation(),
                       log->touched};
    };
    const Outcome apart = drive(false);
    const Outcome merged = drive(true);
    // Guards the comparison: a car that never touched anything would agree with itself in both
    // worlds.
    ASSERT_FALSE(apart.touched.empty());
    EXPECT_EQ(merged.touched, apart.touched);
    EXPECT_LT(vec::distance(merged.position, apart.position), 0.05f);
}

TEST_F(StaticGroupsTest, APieceIgnoredByABodyLetsItThroughAndStillStopsOthers) {
    World w;
    buildLine(w, true);
    steps(w, 3);
    // Drops a small cube from 2 m above the piece's centre. Its 0.2 m width keeps it clear of the
    // neighbouring pieces, so only the named piece can hold it up.
    auto drop = [&](int piece) {
        GameObject* o = w.createObject("Drop" + std::to_string(piece));
        o->transform().setPosition(pieceCentre(piece) + Vec3(0, 2, 0));
        o->addComponent<RigidBody>()->setMass(10);
        o->addComponent<BoxCollider>()->setSize(Vec3(0.2f, 0.2f, 0.2f));
        return o;
    };
    GameObject* through = drop(5);
    GameObject* held = drop(6);
    auto* piece5 = w.find("Piece5")->getComponent<BoxCollider>();
    // The pair is ignored after the line has been merged, so the filter has to single out one
    // piece inside a shared object while the piece next to it still holds its own cube.
    PhysicsWorld::of(w).ignoreCollision(*through->getComponent<BoxCollider>(), *piece5);
    steps(w, 150);
    EXPECT_NEAR(through->transform().position().y, 0.1f, 0.03f);  // on the ground
    EXPECT_NEAR(held->transform().position().y, 1.1f, 0.03f);     // on its piece
    // Rays still see the piece that was let through.
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(pieceCentre(5) + Vec3(0, 5, 0), -vec::up, 10, hit));
    EXPECT_EQ(hit.collider, piece5);
}

TEST_F(StaticGroupsTest, APieceMovedFarOrSwitchedBackOnIsFoundWhereItIs) {
    World w;
    buildLine(w, true);
    steps(w, 50);
    GameObject* piece = w.find("Piece3");
    auto* box = piece->getComponent<BoxCollider>();
    const Vec3 old = pieceCentre(3);
    // The ground slab reaches only 200 m each way, so nothing lies under this spot and a ray here
    // can hit the moved piece or nothing.
    const Vec3 far(250, 0.5f, -250);  // a cell no other piece is in
    const int groups = PhysicsWorld::of(w).staticGroupCount();
    piece->transform().setPosition(far);
    steps(w, 1);
    // The old group stays because other pieces remain in it, and the moved piece opens one of its
    // own.
    EXPECT_EQ(PhysicsWorld::of(w).staticGroupCount(), groups + 1);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 0), -vec::up, 10, hit));
    EXPECT_EQ(hit.collider, box);
    // This ray must still hit something, the ground at least, but no longer the piece that left.
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(old + Vec3(0, 5, 0), -vec::up, 10, hit));
    EXPECT_NE(hit.collider, box);

    box->setEnabled(false);
    steps(w, 1);
    EXPECT_EQ(PhysicsWorld::of(w).staticGroupCount(), groups);  // its lone group is gone
    EXPECT_FALSE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 0), -vec::up, 10, hit));
    box->setEnabled(true);
    steps(w, 1);
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 0), -vec::up, 10, hit));
    EXPECT_EQ(hit.collider, box);
}

TEST_F(StaticGroupsTest, AColliderWiderThanACellKeepsAnObjectOfItsOwn) {
    // Merging is not set here, so the group expected below depends on the world's default being
    // on.
    World w;
    GameObject* ground = w.createObject("Ground");
    ground->addComponent<BoxCollider>()->setSize(Vec3(400, 1, 400));
    GameObject* post = w.createObject("Post");
    post->transform().setPosition(Vec3(5, 1, 5));
    post->addComponent<BoxCollider>()->setSize(Vec3(0.2f, 2, 0.2f));
    steps(w, 3);
    // The post is merged; the slab would stretch its group over the level.
    EXPECT_EQ(PhysicsWorld::of(w).staticGroupCount(), 1);
    // One leaf for the post's group and one for the slab.
    EXPECT_EQ(PhysicsWorld::of(w).broadphaseStats().staticLeaves, 2);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(Vec3(-50, 5, -50), -vec::up, 10, hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
}

TEST_F(StaticGroupsTest, EachWheelFindsWhatItStandsOnAmongMergedAndMovingObjects) {
    World w;
    PhysicsWorld::of(w).setMergeStaticColliders(true);
    GameObject* ground = w.createObject("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->addComponent<BoxCollider>()->setSize(Vec3(400, 1, 400));
    // A kerb under the left wheels, merged with a row of others; a heavy
    // loose plank under the right front wheel.
    for (int i = 0; i < 5; ++i) {
        GameObject* kerb = w.createObject("Kerb" + std::to_string(i));
        // Kerb i spans 2 m along z around -3 + 2i, so Kerb1 covers -2 to 0 and Kerb2 covers 0 to
        // 2: each left wheel stands on a different piece of the merged row.
        kerb->transform().setPosition(Vec3(-0.8f, 0.05f, -3.0f + 2.0f * i));
        kerb->addComponent<BoxCollider>()->setSize(Vec3(0.6f, 0.1f, 2));
    }
    GameObject* plank = w.createObject("Plank");
    plank->transform().setPosition(Vec3(0.8f, 0.1f, 1.35f));
    // The rigid body keeps the plank out of the merging. The four wheels thus stand on two merged
    // pieces, a moving body and the wide slab.
    plank->addComponent<RigidBody>()->setMass(400);
    plank->addComponent<BoxCollider>()->setSize(Vec3(0.8f, 0.2f, 0.8f));
    physics_test::TestCar car = physics_test::addTestCar(w, Vec3(0, 0.7f, 0));
    steps(w, 100);
    EXPECT_GT(PhysicsWorld::of(w).staticGroupCount(), 0);
    // Front left, front right, rear left, rear right.
    const char* expected[] = {"Kerb2", "Plank", "Kerb1", "Ground"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        WheelHit hit;
        ASSERT_TRUE(car.wheels[i]->getGroundHit(hit));
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->name(), expected[i]);
    }
}

TEST_F(StaticGroupsTest, APiecePutOnAnotherLayerIsFilteredByItsNewLayer) {
    World w;
    buildLine(w, true);
    steps(w, 50);
    GameObject* piece = w.find("Piece8");
    const Vec3 above = pieceCentre(8) + Vec3(0, 5, 0);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(above, -vec::up, 10, hit));
    EXPECT_EQ(hit.collider->name(), "Piece8");

    piece->setLayer(8);
    // Only the pair 8 and 9 is switched off, so the cube dropped below passes the piece but is
    // still stopped by the ground, at half its own height of 0.2 m.
    PhysicsWorld::of(w).setLayerCollision(8, 9, false);
    steps(w, 1);
    // The same ray is cast with and without layer 8: the first must look past the piece to the
    // ground, the second must find the piece again.
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(above, -vec::up, 10, hit, ~LayerMask::of(8)));
    EXPECT_EQ(hit.collider->name(), "Ground");
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(above, -vec::up, 10, hit, LayerMask::of(8)));
    EXPECT_EQ(hit.collider->name(), "Piece8");
    // A body on a layer that does not meet 8 falls through the piece.
    GameObject* drop = w.createObject("Drop");
    drop->setLayer(9);
    drop->transform().setPosition(pieceCentre(8) + Vec3(0, 2, 0));
    drop->addComponent<RigidBody>()->setMass(10);
    drop->addComponent<BoxCollider>()->setSize(Vec3(0.2f, 0.2f, 0.2f));
    steps(w, 150);
    EXPECT_NEAR(drop->transform().position().y, 0.1f, 0.03f);
}

// After a long quiet spell (steps that look at no still object) any way game
// code moves a still collider still reaches physics at the next step, merged
// or with an object of its own.
TEST_F(StaticGroupsTest, AStillColliderMovedAfterALongQuietSpellIsFoundWhereItIs) {
    struct Case {
        const char* what;
        bool merge;
        bool underParent;  ///< the collider sits on a child of the object moved
        bool readFirst;    ///< game code reads the pose before moving it, twice
    };
    const Case cases[] = {
        {"merged, moved itself", true, false, false},
        {"merged, its parent moved", true, true, false},
        {"merged, read and moved twice", true, false, true},
        {"own object, moved itself", false, false, false},
        {"own object, its parent moved", false, true, false},
    };
    const Vec3 far(250, 0.5f, -250);  // a cell no other piece is in
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World w;
        buildLine(w, k.merge);
        GameObject* holder = w.createObject("Holder");
        GameObject* post = w.createObject("Post", &holder->transform());
        post->transform().setPosition(Vec3(30, 0.5f, 0));
        auto* box = post->addComponent<BoxCollider>();
        box->setSize(Vec3(0.5f, 1, 0.5f));
        // 400 steps are 8 s in which nothing in the scene is moved by the test.
        steps(w, 400);
        Transform& moved = k.underParent ? holder->transform() : post->transform();
        // The post keeps its 30 m offset from the holder, so the holder goes to x = 220 for the
        // post to end up at 250.
        const Vec3 to = far - (k.underParent ? Vec3(30, 0, 0) : vec::zero);
        // A pose read between two moves must not make the second one go unnoticed. The first move
        // stops 5 m off, so a step that saw only that one would leave the post away from the ray.
        if (k.readFirst) {
            (void)moved.position();
            moved.setPosition(to + Vec3(5, 0, 0));
            (void)moved.position();
        }
        moved.setPosition(to);
        steps(w, 1);
        RaycastHit hit;
        ASSERT_TRUE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 0), -vec::up, 10, hit));
        EXPECT_EQ(hit.collider, box);
        // The ray ends at y = 0.5, inside the height the post had but above the ground, so it hits
        // only if the post was left behind at its old place.
        ASSERT_FALSE(PhysicsWorld::of(w).raycast(Vec3(30, 5, 0), -vec::up, 4.5f, hit));

        // Quiet again, then back: the second move is found as well.
        steps(w, 200);
        moved.setPosition(to + Vec3(0, 0, 20));
        steps(w, 1);
        ASSERT_TRUE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 20), -vec::up, 10, hit));
        EXPECT_EQ(hit.collider, box);
        EXPECT_FALSE(PhysicsWorld::of(w).raycast(far + Vec3(0, 5, 0), -vec::up, 4.5f, hit));
    }
}

TEST_F(StaticGroupsTest, ALayerChangeAfterALongQuietSpellStillRegroups) {
    World w;
    buildLine(w, true);
    steps(w, 400);
    // Taken after the quiet spell, so the one extra group counted below can only come from the
    // layer change.
    const int groups = PhysicsWorld::of(w).staticGroupCount();
    GameObject* piece = w.find("Piece12");
    piece->setLayer(8);
    steps(w, 1);
    // The piece left its group for one of its own layer in the same cell.
    EXPECT_EQ(PhysicsWorld::of(w).staticGroupCount(), groups + 1);
    RaycastHit hit;
    const Vec3 above = pieceCentre(12) + Vec3(0, 5, 0);
    // Had the piece stayed in its old group, this mask would still let the ray hit it and not the
    // ground.
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(above, -vec::up, 10, hit, ~LayerMask::of(8)));
    EXPECT_EQ(hit.collider->name(), "Ground");
    ASSERT_TRUE(PhysicsWorld::of(w).raycast(above, -vec::up, 10, hit, LayerMask::of(8)));
    EXPECT_EQ(hit.collider->name(), "Piece12");
}
