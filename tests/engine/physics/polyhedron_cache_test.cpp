// Boxes and hulls with equal corner points share one finding of their faces.
// A shared copy must be exactly what the shape would have found itself, so
// a world runs to the same bits with sharing on and off, also after one of
// two equal shapes changes size or points.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/convex_mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kKerbs = 6;

// A wedge: a hull whose faces are not a box's.
std::vector<Vec3> wedge(float length) {
    return {{-0.5f, 0, -length}, {0.5f, 0, -length},    {-0.5f, 0, length},
            {0.5f, 0, length},   {-0.5f, 0.4f, length}, {0.5f, 0.4f, length}};
}

struct Scene {
    World world;
    std::vector<GameObject*> bodies;
    std::vector<GameObject*> kerbs;
};

// Equal static kerbs, and equal boxes and wedges dropped on them turning,
// so every body rests on faces shared with others.
void build(Scene& s, bool share) {
    World& w = s.world;
    PhysicsWorld::of(w).setShareShapeFaces(share);
    GameObject* ground = w.createObject("Ground");
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->addComponent<BoxCollider>()->setSize(Vec3(200, 1, 200));
    for (int i = 0; i < kKerbs; ++i) {
        GameObject* k = w.createObject("Kerb" + std::to_string(i));
        k->transform().setPosition(Vec3(3.0f * i, 0.15f, 0));
        k->addComponent<BoxCollider>()->setSize(Vec3(2.2f, 0.3f, 0.6f));
        s.kerbs.push_back(k);
    }
    for (int i = 0; i < kKerbs; ++i) {
        GameObject* o = w.createObject("Body" + std::to_string(i));
        o->transform().setPositionAndRotation(Vec3(3.0f * i + 0.3f, 1.2f + 0.1f * i, 0.2f),
                                              rot::angleAxis(17.0f * i, vec::up));
        auto* body = o->addComponent<RigidBody>();
        body->setMass(40);
        if (i % 2 == 0)
            o->addComponent<BoxCollider>()->setSize(Vec3(0.8f, 0.5f, 1.2f));
        else
            o->addComponent<ConvexMeshCollider>()->setPoints(wedge(0.7f));
        body->setAngularVelocity(Vec3(0.5f, 1.0f * i, -0.3f));
        s.bodies.push_back(o);
    }
}

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.frame(kStep);
}

// Every body's pose, as bits.
std::vector<float> poses(const Scene& s) {
    std::vector<float> out;
    for (const GameObject* o : s.bodies) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// What happens to one body and one kerb halfway through the run.
struct Change {
    const char* what;
    void (*apply)(Scene&);
};

class PolyhedronCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

}  // namespace

TEST_F(PolyhedronCacheTest, SharedFacesRunTheWorldToTheSameBits) {
    const Change changes[] = {
        {"nothing changes", [](Scene&) {}},
        {"one of the equal boxes grows",
         [](Scene& s) {
             s.bodies[2]->getComponent<BoxCollider>()->setSize(Vec3(1.0f, 0.5f, 1.2f));
             s.kerbs[4]->getComponent<BoxCollider>()->setSize(Vec3(2.2f, 0.35f, 0.6f));
         }},
        {"one of the equal wedges gets longer",
         [](Scene& s) {
             s.bodies[3]->getComponent<ConvexMeshCollider>()->updatePoints(wedge(0.9f));
         }},
        {"a box is made the size of another kind, then back",
         [](Scene& s) {
             auto* box = s.bodies[0]->getComponent<BoxCollider>();
             box->setSize(Vec3(2.2f, 0.3f, 0.6f));  // a kerb's
             s.world.frame(kStep);
             box->setSize(Vec3(0.8f, 0.5f, 1.2f));
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Scene own, shared;
        build(own, false);
        build(shared, true);
        steps(own.world, 40);
        steps(shared.world, 40);
        ASSERT_TRUE(sameBits(poses(own), poses(shared)));
        c.apply(own);
        c.apply(shared);
        steps(own.world, 80);
        steps(shared.world, 80);
        EXPECT_TRUE(sameBits(poses(own), poses(shared)));
        // The run did share: all but the first kerb, box and wedge took copies.
        EXPECT_EQ(PhysicsWorld::of(own.world).sharedShapeFaces(), 0u);
        EXPECT_GE(PhysicsWorld::of(shared.world).sharedShapeFaces(),
                  static_cast<size_t>(kKerbs - 1 + kKerbs - 2));
        // The bodies did come to rest on the kerbs' faces, not fall through.
        for (const GameObject* o : shared.bodies) EXPECT_GT(o->transform().position().y, 0.1f);
    }
}
