// Cost of one collision's damage on the densest car body of the shipped
// templates: the records spread over the parts, the dents in the car's own
// meshes, the write-back (normals, bounds, upload mark) and the update of a
// convex collider that follows the body (the second case), with heap
// allocations counted over the hits after the car's first.
//
//   scripts/bench --benchmark_filter=VehicleDamage
//   (or build/bench/vehicle_damage_bench directly)

#include "common/game_setup.h"
#include "support/alloc_counter.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/convex_mesh_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_damage_controller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const char* const kCars[] = {"cars/Hatchback", "cars/SportsCar", "cars/Pickup"};

size_t bodyVertices(engine::GameObject& proto) {
    engine::Transform* body = proto.transform().find("Body");
    auto* r = body ? body->gameObject().getComponent<engine::MeshRenderer>() : nullptr;
    return r && r->mesh ? r->mesh->mesh().positions.size() : 0;
}

struct DamageWorld {
    engine::World world;
    Torvek::VehicleDamageController* damage = nullptr;
    engine::Collision hit;
    std::string car;
    size_t vertices = 0;

    explicit DamageWorld(bool hull) {
        engine::Log::setStderr(false);
        app::registerAll();
        engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
        engine::PhysicsWorld::of(world);
        engine::GameObject* proto = nullptr;
        for (const char* name : kCars) {
            std::string why;
            engine::GameObject* p = engine::Resources::loadTemplate(name, why);
            if (p && bodyVertices(*p) > vertices) {
                vertices = bodyVertices(*p);
                proto = p;
                car = name;
            }
        }
        if (!proto) return;
        engine::GameObject* root =
            world.instantiate(*proto, engine::Vec3(0, 1, 0), engine::rot::identity);
        engine::Transform* body = root->transform().find("Body");
        if (hull) {
            auto* r = body->gameObject().getComponent<engine::MeshRenderer>();
            body->gameObject().addComponent<engine::ConvexMeshCollider>()->setPoints(
                r->mesh->mesh().positions);
        }
        damage = root->getComponent<Torvek::VehicleDamageController>();
        damage->MinTimeBetweenCollisions = 0;  // every call is a new collision
        world.frame(0.02f);
        // Head-on at 50 km/h into a wall: the corners of the car's front face.
        const float z = frontOf(*root);
        hit.relativeVelocity = engine::Vec3(0, 0, 50 / 3.6f);
        hit.contactCount = 4;
        const engine::Vec3 corners[4] = {
            {-0.8f, 0.1f, z}, {0.8f, 0.7f, z}, {0.8f, 0.1f, z}, {-0.8f, 0.7f, z}};
        for (int i = 0; i < 4; ++i)
            hit.contacts[size_t(i)] = {root->transform().transformPoint(corners[i]), {0, 0, -1}, 0};
        damage->HandleCollision(hit, false);  // the first hit frees panels, makes hinges
    }

    static float frontOf(engine::GameObject& root) {
        float z = 0;
        for (const Torvek::DamageMeshData& rec :
             root.getComponent<Torvek::VehicleDamageController>()->DamageableMeshes())
            for (const engine::Vec3& v : rec.Verts)
                z = std::max(
                    z, root.transform().inverseTransformPoint(rec.Transform->transformPoint(v)).z);
        return z;
    }
};

void BM_VehicleDamageCollision(benchmark::State& state) {
    static DamageWorld shipped(false);
    static DamageWorld withHull(true);
    DamageWorld& w = state.range(0) ? withHull : shipped;
    if (!w.damage) {
        state.SkipWithError("no car");
        return;
    }
    long long hits = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        w.damage->HandleCollision(w.hit, false);
        ++hits;
    }
    const long long allocs = bench::allocations() - before;
    state.counters["allocations_per_collision"] = hits ? double(allocs) / double(hits) : 0.0;
    state.counters["body_vertices"] = double(w.vertices);
    size_t all = 0;
    for (const auto& rec : w.damage->DamageableMeshes()) all += rec.Verts.size();
    state.counters["deformable_vertices"] = double(all);
    state.SetLabel(w.car + (state.range(0) ? " + hull collider" : ""));
}
BENCHMARK(BM_VehicleDamageCollision)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same collision as a drawn game sees it: the dents' normals, left for
// the body's next read, are finished by reading every dented mesh.
void BM_VehicleDamageCollisionDrawn(benchmark::State& state) {
    static DamageWorld shipped(false);
    if (!shipped.damage) {
        state.SkipWithError("no car");
        return;
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        shipped.damage->HandleCollision(shipped.hit, false);
        for (const auto& rec : shipped.damage->DamageableMeshes())
            if (const engine::MeshAsset* asset = rec.Mesh.get())
                vertices += asset->mesh().normals.size();
    }
    benchmark::DoNotOptimize(vertices);
    state.SetLabel(shipped.car + ", read after each hit");
}
BENCHMARK(BM_VehicleDamageCollisionDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
