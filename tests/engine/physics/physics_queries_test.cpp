// Ray queries against boxes, and the static broadphase tree of a scene with
// many static colliders.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

GameObject* addStaticBox(World& w, const std::string& name, const Vec3& at, const Quat& rotation,
                         const Vec3& size) {
    GameObject* o = w.createObject(name);
    o->transform().setPositionAndRotation(at, rotation);
    o->addComponent<BoxCollider>()->setSize(size);
    return o;
}

class PhysicsQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

struct BoxRayCase {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    bool hits;
    float distance;  ///< m, expected when it hits
    Vec3 normal;
};

}  // namespace

TEST_F(PhysicsQueriesTest, RaysMeetBoxesWhereTheirFacesAre) {
    World w;
    // A ground slab the size of a circuit's, top face at y = 0, and a thin
    // barrier turned 30° about y standing on it.
    addStaticBox(w, "Slab", Vec3(20, -0.5f, -40), rot::identity, Vec3(700, 1, 760));
    const Quat turn = rot::angleAxis(30, vec::up);
    addStaticBox(w, "Barrier", Vec3(0, 0.5f, 10), turn, Vec3(0.3f, 1, 6));
    PhysicsWorld& pw = PhysicsWorld::of(w);
    const Vec3 barrierOut = turn * vec::right;
    const Vec3 barrierFace = Vec3(0, 0.5f, 10) - barrierOut * 0.15f;

    const BoxRayCase cases[] = {
        {"wheel ray onto the slab", Vec3(-287.3f, 0.6f, -100), -vec::up, 0.636f, true, 0.6f,
         vec::up},
        {"wheel ray that ends short", Vec3(100, 1.1f, 50), -vec::up, 0.6f, false, 0, vec::up},
        {"slanted ray onto the slab", Vec3(5, 2, 5), vec::normalized(Vec3(1, -1, 0.5f)), 10, true,
         2 * std::sqrt(2.25f), vec::up},
        {"ray from under the slab", Vec3(30, -3, 30), vec::up, 5, true, 2, -vec::up},
        {"ray starting inside the slab", Vec3(0, -0.5f, 0), -vec::up, 5, false, 0, vec::up},
        {"level ray onto the barrier's side", barrierFace - barrierOut * 4.0f + Vec3(0, 0.2f, 0),
         barrierOut, 10, true, 4, -barrierOut},
        {"level ray passing over the barrier", barrierFace - barrierOut * 4.0f + Vec3(0, 1.2f, 0),
         barrierOut, 10, false, 0, vec::up},
    };
    for (const BoxRayCase& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_EQ(pw.raycast(c.origin, c.direction, c.maxDistance, hit), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(vec::distance(hit.point, c.origin + c.direction * c.distance), 0, 1e-3f);
        EXPECT_NEAR(vec::distance(hit.normal, c.normal), 0, 1e-4f);
        std::vector<RaycastHit> all;
        ASSERT_GE(pw.raycastAll(c.origin, c.direction, c.maxDistance, all), 1);
        EXPECT_NEAR(all[0].distance, c.distance, 1e-4f);
    }
}

TEST_F(PhysicsQueriesTest, NearestOfSeveralBoxesAndMasksStillHold) {
    World w;
    GameObject* near = addStaticBox(w, "Near", Vec3(0, 0, 5), rot::identity, Vec3(2, 2, 1));
    addStaticBox(w, "Far", Vec3(0, 0, 9), rot::identity, Vec3(2, 2, 1));
    near->setLayer(8);
    PhysicsWorld& pw = PhysicsWorld::of(w);
    RaycastHit hit;
    ASSERT_TRUE(pw.raycast(Vec3(0, 0, 0), vec::forward, 20, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ASSERT_TRUE(pw.raycast(Vec3(0, 0, 0), vec::forward, 20, hit, ~LayerMask::of(8)));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    std::vector<RaycastHit> all;
    ASSERT_EQ(pw.raycastAll(Vec3(0, 0, 0), vec::forward, 20, all), 2);
    EXPECT_EQ(all[1].collider->gameObject().name(), "Far");
}

TEST_F(PhysicsQueriesTest, ManyStaticCollidersEndUpInABalancedTree) {
    World w;
    // Each piece its own object, as they are with merging off.
    PhysicsWorld::of(w).setMergeStaticColliders(false);
    // A ring of barrier pieces, added one after another as a road builder does.
    const int pieces = 2000;
    const float radius = 300;
    for (int i = 0; i < pieces; ++i) {
        const float a = 360.0f * i / pieces;
        const Quat r = rot::angleAxis(a, vec::up);
        addStaticBox(w, "Piece" + std::to_string(i), r * Vec3(0, 0.5f, radius), r,
                     Vec3(1.2f, 1, 0.3f));
    }
    addStaticBox(w, "Ground", Vec3(0, -0.5f, 0), rot::identity, Vec3(700, 1, 700));
    PhysicsWorld& pw = PhysicsWorld::of(w);
    for (int i = 0; i < 3; ++i) w.frame(Time::kFixedDeltaTime);

    PhysicsWorld::BroadphaseStats tree = pw.broadphaseStats();
    EXPECT_EQ(tree.staticLeaves, pieces + 1);
    // log2(2001) is 11; Bullet's own one-by-one insertion leaves this ring
    // hundreds of levels deep.
    EXPECT_LE(tree.staticDepth, 24);

    // The rebuilt tree still finds the right piece.
    const Quat r = rot::angleAxis(360.0f * 1234 / pieces, vec::up);
    RaycastHit hit;
    ASSERT_TRUE(pw.raycast(r * Vec3(0, 0.5f, radius - 5), r * vec::forward, 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Piece1234");
    EXPECT_NEAR(hit.distance, 4.85f, 1e-3f);

    // A piece added later joins the tree and can be hit.
    const Vec3 extra(0, 0.5f, -50);
    addStaticBox(w, "Late", extra, rot::identity, Vec3(1, 1, 1));
    for (int i = 0; i < 3; ++i) w.frame(Time::kFixedDeltaTime);
    EXPECT_EQ(pw.broadphaseStats().staticLeaves, pieces + 2);
    ASSERT_TRUE(pw.raycast(extra + Vec3(0, 5, 0), -vec::up, 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Late");
}

// A car-like body of several parts, turned and raised: each ray names the
// part it meets first, at the distance its geometry gives (to the tenth of
// a millimetre on a box part, whose faces the ray meets exactly). Rays that
// only just touch a small part still find it; rays that pass it by a
// little find what lies behind, or nothing.
TEST_F(PhysicsQueriesTest, RaysAgainstABodyNameThePartTheyMeet) {
    World w;
    PhysicsWorld& pw = PhysicsWorld::of(w);
    pw.setGravity(Vec3(0));
    GameObject* car = w.createObject("Car");
    const Vec3 at(5, 1, 3);
    const Quat turn = rot::angleAxis(30, vec::up);
    car->transform().setPositionAndRotation(at, turn);
    car->addComponent<RigidBody>()->setMass(1000);
    car->addComponent<BoxCollider>()->setSize(
        Vec3(1.8f, 0.6f, 4.0f));  // the hull, 0.3 m up and down
    const auto part = [&](const char* name, const Vec3& local) {
        GameObject* o = w.createObject(name, &car->transform());
        o->transform().setLocalPosition(local);
        return o;
    };
    part("Bumper", Vec3(0, -0.1f, 2.1f))
        ->addComponent<BoxCollider>()
        ->setSize(Vec3(1.8f, 0.3f, 0.2f));
    part("Mirror", Vec3(1.0f, 0.2f, 0.8f))
        ->addComponent<BoxCollider>()
        ->setSize(Vec3(0.2f, 0.1f, 0.2f));
    part("Roof", Vec3(0, 0.5f, -0.5f))->addComponent<SphereCollider>()->setRadius(0.3f);
    for (int i = 0; i < 2; ++i) w.frame(Time::kFixedDeltaTime);

    struct Case {
        const char* what;
        Vec3 origin, direction;  ///< in the car's space
        const char* part;        ///< null: nothing is hit
        float distance;          ///< m
    };
    const Case cases[] = {
        {"head on into the bumper", {0, -0.1f, 10}, {0, 0, -1}, "Bumper", 10 - 2.2f},
        {"above the bumper into the hull's nose", {0, 0.2f, 10}, {0, 0, -1}, "Car", 10 - 2.0f},
        {"along the side onto the mirror's back", {1.0f, 0.2f, -8}, {0, 0, 1}, "Mirror", 8 + 0.7f},
        {"just inside the mirror's outer edge", {1.095f, 0.2f, -8}, {0, 0, 1}, "Mirror", 8 + 0.7f},
        {"just past the mirror's outer edge", {1.12f, 0.2f, -8}, {0, 0, 1}, nullptr, 0},
        {"just over the mirror, onto nothing", {1.0f, 0.27f, -8}, {0, 0, 1}, nullptr, 0},
        {"down onto the roof", {0, 5, -0.5f}, {0, -1, 0}, "Roof", 5 - 0.8f},
        {"down past the roof onto the hull", {0.6f, 5, -0.5f}, {0, -1, 0}, "Car", 5 - 0.3f},
        {"across under the mirror into the hull's flank",
         {6, 0.0f, 0.8f},
         {-1, 0, 0},
         "Car",
         6 - 0.9f},
        {"slanting down onto the hull's top, far off",
         {0.4f, 20, -26},
         {0, -0.6f, 0.8f},
         "Car",
         (20 - 0.3f) / 0.6f},
        {"grazing the hull's top edge from behind",
         {0.85f, 0.295f, -40},
         {0, 0, 1},
         "Car",
         40 - 2.0f},
    };
    const Transform& t = car->transform();
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool any =
            pw.raycast(t.transformPoint(c.origin), t.transformDirection(c.direction), 50, hit);
        if (!c.part) {
            EXPECT_FALSE(any) << c.what << ": hit " << (hit.collider ? hit.collider->name() : "");
            continue;
        }
        ASSERT_TRUE(any) << c.what;
        EXPECT_EQ(hit.collider->gameObject().name(), c.part) << c.what;
        EXPECT_EQ(hit.rigidBody, car->getComponent<RigidBody>()) << c.what;
        const bool round = std::string(c.part) == "Roof";
        EXPECT_NEAR(hit.distance, c.distance, round ? 2e-3f : 1e-4f) << c.what;
    }
}

// A fan of rays cast over one walk of the broadphase meets exactly what
// each ray cast alone meets: merged barrier pieces, a lone box, a moving
// body, or nothing.
TEST_F(PhysicsQueriesTest, RaysOverOneGatheredBoxHitWhatSingleRaysHit) {
    World w;
    PhysicsWorld& pw = PhysicsWorld::of(w);
    pw.setGravity(Vec3(0));
    for (int i = 0; i < 30; ++i)  // a barrier line on the left, merged into groups
        addStaticBox(w, "Barrier" + std::to_string(i), Vec3(-6, 0.5f, 3.0f * i),
                     rot::angleAxis(10.0f * float(i % 3), vec::up), Vec3(0.3f, 1, 2.8f));
    addStaticBox(w, "Cone", Vec3(2.8f, 0.5f, 20), rot::identity, Vec3(0.5f, 1, 0.5f));
    GameObject* car = w.createObject("Car");
    car->transform().setPositionAndRotation(Vec3(-1, 0.6f, 30), rot::angleAxis(15, vec::up));
    car->addComponent<RigidBody>()->setMass(1000);
    car->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.8f, 4));
    for (int i = 0; i < 2; ++i) w.frame(Time::kFixedDeltaTime);

    const Vec3 from(0, 0.5f, 0);
    const float length = 45;
    std::vector<Vec3> directions;
    for (int i = -6; i <= 6; ++i)
        directions.push_back(rot::angleAxis(4.0f * float(i), vec::up) * vec::forward);
    Vec3 lo = from, hi = from;
    for (const Vec3& d : directions) {
        lo = glm::min(lo, from + d * length);
        hi = glm::max(hi, from + d * length);
    }
    pw.gatherNear(lo - Vec3(0.05f), hi + Vec3(0.05f));
    std::set<std::string> seen;
    for (const Vec3& d : directions) {
        RaycastHit alone, near;
        const bool a = pw.raycast(from, d, length, alone);
        const bool n = pw.raycastNear(from, d, length, near);
        ASSERT_EQ(a, n) << d.x;
        if (!a) {
            seen.insert("nothing");
            continue;
        }
        seen.insert(alone.collider->name());
        EXPECT_EQ(near.collider, alone.collider) << d.x;
        EXPECT_EQ(near.rigidBody, alone.rigidBody) << d.x;
        EXPECT_EQ(near.distance, alone.distance) << d.x;
        EXPECT_EQ(near.normal, alone.normal) << d.x;
        EXPECT_EQ(near.point, alone.point) << d.x;
    }
    // The fan met every kind of thing the scene holds.
    EXPECT_TRUE(seen.count("Car")) << "the body";
    EXPECT_TRUE(seen.count("Cone"));
    EXPECT_TRUE(seen.count("nothing"));
    EXPECT_GE(seen.size(), 5u) << "some barrier pieces";
}

// Short rays straight down onto merged road tiles, as a car's wheels cast
// them: over one gathered box each meets the tile a lone ray meets, also
// where tiles overlap and two or four of them tie for the nearest hit.
TEST_F(PhysicsQueriesTest, WheelRaysOverMergedTilesTieAsSingleRaysDo) {
    World w;
    PhysicsWorld& pw = PhysicsWorld::of(w);
    pw.setGravity(Vec3(0));
    constexpr int kTiles = 12;
    for (int i = 0; i < kTiles; ++i)
        for (int k = 0; k < kTiles; ++k)
            addStaticBox(w, "Tile" + std::to_string(i) + "_" + std::to_string(k),
                         Vec3(2.0f * float(i), -0.5f, 2.0f * float(k)), rot::identity,
                         Vec3(2.5f, 1, 2.5f));
    for (int i = 0; i < 2; ++i) w.frame(Time::kFixedDeltaTime);
    ASSERT_GT(pw.staticGroupCount(), 0);

    constexpr float kReach = 0.7f;
    int ties = 0, rays = 0;
    std::set<std::string> met;
    // Four "wheels" per car, on overlaps (odd metres), corners and tile middles.
    for (float x = 1.0f; x < 20.0f; x += 1.5f)
        for (float z = 1.0f; z < 20.0f; z += 2.5f) {
            const Vec3 wheels[4] = {
                {x, 0.4f, z}, {x + 1.0f, 0.4f, z}, {x, 0.4f, z + 2.0f}, {x + 1.0f, 0.4f, z + 2.0f}};
            Vec3 lo = wheels[0], hi = wheels[0];
            for (const Vec3& p : wheels) {
                lo = glm::min(lo, glm::min(p, p - Vec3(0, kReach, 0)));
                hi = glm::max(hi, glm::max(p, p - Vec3(0, kReach, 0)));
            }
            pw.gatherNear(lo, hi);
            for (const Vec3& p : wheels) {
                RaycastHit alone, near;
                const bool n = pw.raycastNear(p, -vec::up, kReach, near);
                const bool a = pw.raycast(p, -vec::up, kReach, alone);
                ASSERT_TRUE(a) << p.x << " " << p.z;
                ASSERT_EQ(a, n) << p.x << " " << p.z;
                EXPECT_EQ(near.collider, alone.collider) << p.x << " " << p.z;
                EXPECT_EQ(near.distance, alone.distance);
                EXPECT_EQ(near.point, alone.point);
                EXPECT_EQ(near.normal, alone.normal);
                met.insert(alone.collider->name());
                ++rays;
                // Within a quarter metre of an odd metre two tiles' tops overlap.
                auto overlap = [](float v) { return std::abs(std::fmod(v, 2.0f) - 1.0f) < 0.25f; };
                if (overlap(p.x) || overlap(p.z)) ++ties;
            }
        }
    EXPECT_GT(ties, rays / 4);
    EXPECT_GT(met.size(), 40u);
}

// A body whose parts sit on several layers, met by rays that take only
// some layers: over a gathered box each ray finds what a lone ray finds,
// to the bit, also where the part in front is on a layer the ray passes.
TEST_F(PhysicsQueriesTest, GatheredRaysTakeTheLayersALoneRayTakes) {
    World w;
    PhysicsWorld& pw = PhysicsWorld::of(w);
    pw.setGravity(Vec3(0));
    GameObject* car = w.createObject("Car");
    car->setLayer(8);
    car->transform().setPositionAndRotation(Vec3(5, 1, 3), rot::angleAxis(30, vec::up));
    car->addComponent<RigidBody>()->setMass(1000);
    car->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.6f, 4.0f));
    const auto part = [&](const char* name, int layer, const Vec3& local) {
        GameObject* o = w.createObject(name, &car->transform());
        o->setLayer(layer);
        o->transform().setLocalPosition(local);
        return o;
    };
    part("Bumper", 0, Vec3(0, -0.1f, 2.1f))
        ->addComponent<BoxCollider>()
        ->setSize(Vec3(1.8f, 0.3f, 0.2f));
    part("Mirror", 3, Vec3(1.0f, 0.2f, 0.8f))
        ->addComponent<BoxCollider>()
        ->setSize(Vec3(0.2f, 0.1f, 0.2f));
    part("Roof", 8, Vec3(0, 0.5f, -0.5f))->addComponent<SphereCollider>()->setRadius(0.3f);
    for (int i = 0; i < 2; ++i) w.frame(Time::kFixedDeltaTime);

    const Transform& t = car->transform();
    const LayerMask masks[] = {LayerMask::all(), LayerMask{1u << 8}, LayerMask{1u << 0},
                               LayerMask{1u << 3}, LayerMask{(1u << 0) | (1u << 3)}};
    // Rays from a ring around the car at several heights, aimed through it.
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int k = 0; k < 24; ++k)
        for (float y : {-0.15f, -0.05f, 0.1f, 0.2f, 0.25f, 0.6f}) {
            const Quat around = rot::angleAxis(15.0f * float(k), vec::up);
            const Vec3 from = around * Vec3(0, y, 8);
            const Vec3 aim = Vec3(0.3f * float(k % 5) - 0.6f, 0.0f, 0.4f * float(k % 3));
            rays.emplace_back(t.transformPoint(from), t.transformDirection(aim - from));
        }
    int hits = 0, passedOver = 0;
    for (const auto& [from, direction] : rays) {
        const float length = 16;
        const Vec3 to = from + vec::normalized(direction) * length;
        RaycastHit everything;
        const bool anyHit = pw.raycast(from, direction, length, everything);
        for (const LayerMask& mask : masks) {
            RaycastHit alone, near;
            const bool a = pw.raycast(from, direction, length, alone, mask);
            pw.gatherNear(glm::min(from, to) - Vec3(0.05f), glm::max(from, to) + Vec3(0.05f));
            const bool n = pw.raycastNear(from, direction, length, near, mask);
            ASSERT_EQ(a, n) << mask.value;
            if (!a) continue;
            ++hits;
            if (anyHit && everything.collider != alone.collider) ++passedOver;
            EXPECT_EQ(near.collider, alone.collider) << mask.value;
            EXPECT_EQ(near.rigidBody, alone.rigidBody);
            EXPECT_EQ(near.distance, alone.distance);
            EXPECT_EQ(near.point, alone.point);
            EXPECT_EQ(near.normal, alone.normal);
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(passedOver, 10) << "rays that went through a part on a layer they pass";
}
