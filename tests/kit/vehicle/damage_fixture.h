#pragma once
// A small car for the damage tests: a floating 1000 kg body with a damage
// controller, a "Body" mesh made of two 2 × 1 m grids (front at z = 2, back
// at z = −2, so the centre sits at (0, 0.5, 0)) and probe parts placed where
// a test wants them. The fall-off is a straight line from 1 to 0 and noise
// is off, so damage and dents can be worked out by hand.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/vehicle_damage_controller.h"

#include <memory>

namespace damage_test {

using namespace engine;
using namespace Torvek;

/// An n × n vertex grid over x −1..1, y 0..1 at depth z, facing along `facing` z.
inline void addGrid(Mesh& m, float z, int n, float facing) {
    const auto base = uint32_t(m.positions.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.positions.emplace_back(-1.0f + 2.0f * i / (n - 1), float(j) / (n - 1), z);
            m.normals.emplace_back(0, 0, facing);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const uint32_t a = base + uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n),
                           d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
}

inline Mesh bodyMesh(int n = 21) {
    Mesh m;
    addGrid(m, 2.0f, n, 1.0f);
    addGrid(m, -2.0f, n, -1.0f);
    m.markChanged();
    return m;
}

struct DamageRig {
    World world;
    GameObject* root = nullptr;
    RigidBody* body = nullptr;
    VehicleDamageController* damage = nullptr;
    GameObject* bodyObject = nullptr;
    std::unique_ptr<MeshAsset> sharedMesh;

    explicit DamageRig(const Vec3& at = Vec3(0, 10, 0), MeshAsset* shared = nullptr) {
        Log::setStderr(false);
        PhysicsWorld::of(world);
        if (!shared) {
            sharedMesh = std::make_unique<MeshAsset>(bodyMesh());
            shared = sharedMesh.get();
        }
        world.beginBatch();
        root = world.createObject("Car");
        root->transform().setPosition(at);
        body = root->addComponent<RigidBody>();
        body->setMass(1000);
        body->setUseGravity(false);
        damage = root->addComponent<VehicleDamageController>();
        damage->UseNoise = false;
        damage->DamageDistanceCurve = Curve::linear(0, 1, 1, 0);
        bodyObject = world.createObject("Body", &root->transform());
        auto* r = bodyObject->addComponent<MeshRenderer>();
        r->mesh.reset(shared);
        world.endBatch();
    }

    /// A part at a point in the car's space.
    template <class T = DamageableObject>
    T* addPart(const char* name, const Vec3& local, float health = 100) {
        world.beginBatch();
        GameObject* o = world.createObject(name, &root->transform());
        o->transform().setLocalPosition(local);
        T* part = o->addComponent<T>();
        part->Health = health;
        world.endBatch();
        return part;
    }

    /// Frames until the controller has set up and the first time gate is past.
    void settle() { step(10); }
    void step(int n) {
        for (int i = 0; i < n; ++i) world.frame(0.02f);
    }
    Vec3 world_(const Vec3& local) const { return root->transform().transformPoint(local); }

    /// A head-on hit of the front face: this car moving at `speed` into a wall.
    Collision frontHit(float speed, int contacts = 1) const {
        Collision c;
        c.relativeVelocity = Vec3(0, 0, speed);  // this car minus the wall
        c.contactCount = contacts;
        for (int i = 0; i < contacts; ++i) {
            c.contacts[size_t(i)].point =
                world_(Vec3(0.4f * float(i) - 0.2f * float(contacts - 1), 0.5f, 2.0f));
            c.contacts[size_t(i)].normal = Vec3(0, 0, -1);
        }
        return c;
    }
    /// A record straight at the centre through a front point, strength m.
    DamageData frontRecord(float m, const Vec3& local = Vec3(0, 0.5f, 2.0f)) const {
        DamageData d;
        d.DamagePoint = world_(local);
        d.DamageForce = Vec3(0, 0, -m);
        d.SurfaceNormal = Vec3(0, 0, -1);
        return d;
    }
};

}  // namespace damage_test
