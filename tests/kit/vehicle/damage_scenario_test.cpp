// The hatchback template crashing on the real physics: head-on into a wall
// at 50 and at 10 km/h, and sliding sideways into it. The dents, panels,
// lamps and engine are read back as a player would see them.

#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/vehicle/detachable_object.h"
#include "kit/vehicle/glass_do.h"
#include "kit/vehicle/vehicle_components.h"
#include "kit/vehicle/vehicle_damage_controller.h"
#include "vehicle_fixture.h"

#include "kit/setup/kit_components.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vehicle_test {
namespace {

constexpr float kKmh = 1 / 3.6f;

struct Crash {
    float maxDent = 0;    ///< m, deepest vertex move
    float frontDent = 0;  ///< m, deepest move in the front metre of the body
    float sideDent = 0;   ///< m, deepest move on the hit side, away from the ends
    float engineHealth = 100;
    bool bonnetLoose = false;
    int brokenHeadlamps = 0;
    int loosePanels = 0;
};

/// The hatchback `gap` m from a wall, moving at `speed` m/s: forwards into
/// it, or sideways (the wall on its right) when `sideways`.
Crash crash(float speed, bool sideways) {
    Torvek::registerKitComponents();
    Log::setStderr(false);
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    engine::Random::global().setSeed(7);
    World world;
    PhysicsWorld::of(world);
    physics_test::addGround(world, 200);
    std::string why;
    GameObject* proto = Resources::loadTemplate("cars/Hatchback", why);
    EXPECT_NE(proto, nullptr) << why;
    if (!proto) return {};
    auto* car =
        world.instantiate(*proto, Vec3(0, 0.45f, 0), rot::identity)->getComponent<CarController>();
    physics_test::step(world, 25);
    // A barrier piece: 8 m long, 1 m high, 0.5 m thick.
    GameObject* wall = world.createObject("Barrier");
    auto* box = wall->addComponent<BoxCollider>();
    box->setSize(sideways ? Vec3(0.5f, 1, 8) : Vec3(8, 1, 0.5f));
    const float gap = 1.0f;
    wall->transform().setPosition(sideways ? Vec3(0.85f + gap + 0.25f, 0.5f, 0)
                                           : Vec3(0, 0.5f, 1.95f + gap + 0.25f));
    // Where every vertex sits on the car before the crash.
    auto* damage = car->gameObject().getComponent<VehicleDamageController>();
    EXPECT_NE(damage, nullptr);
    Crash out;
    if (!damage) return out;
    EXPECT_EQ(damage->MaxDisplacement(), 0);  // settling on its wheels marks nothing
    Transform& root = car->transform();
    std::vector<std::vector<Vec3>> onCar;
    for (const DamageMeshData& rec : damage->DamageableMeshes()) {
        onCar.emplace_back();
        for (const Vec3& v : rec.RestVerts)
            onCar.back().push_back(root.inverseTransformPoint(rec.Transform->transformPoint(v)));
    }
    car->RB()->setVelocity(sideways ? Vec3(speed, 0, 0) : Vec3(0, 0, speed));
    physics_test::step(world, 100);

    out.maxDent = damage->MaxDisplacement();
    const auto& meshes = damage->DamageableMeshes();
    for (size_t m = 0; m < meshes.size(); ++m)
        for (size_t i = 0; i < meshes[m].Verts.size(); ++i) {
            const float moved = glm::length(meshes[m].Verts[i] - meshes[m].RestVerts[i]);
            const Vec3& at = onCar[m][i];
            // The nose between the corners; the right side between the wheels' arches.
            if (at.z > 1.5f && std::abs(at.x) < 0.5f)
                out.frontDent = std::max(out.frontDent, moved);
            if (at.x > 0.6f && std::abs(at.z) < 1.2f) out.sideDent = std::max(out.sideDent, moved);
        }
    if (auto* e = car->EngineDamageableObject.get()) out.engineHealth = e->Health;
    for (const auto& p : damage->DetachableObjects()) {
        if (!p) continue;
        if (p->IsLoose()) ++out.loosePanels;
        if (p->name() == "Bonnet") out.bonnetLoose = p->IsLoose();
    }
    for (GlassDO* g : car->gameObject().getComponentsInChildren<GlassDO>(true))
        if (g->name().rfind("Headlamp", 0) == 0 && g->IsDead()) ++out.brokenHeadlamps;
    std::printf(
        "[crash %s %.0f km/h] deepest dent %.3f m, front %.3f m, side %.3f m, engine "
        "%.1f, bonnet %s, headlamps broken %d, panels loose %d\n",
        sideways ? "side" : "front", speed / kKmh, out.maxDent, out.frontDent, out.sideDent,
        out.engineHealth, out.bonnetLoose ? "loose" : "on", out.brokenHeadlamps, out.loosePanels);
    return out;
}

TEST(DamageScenario, FiftyIntoABarrierDentsTheFrontLoosensTheBonnetAndBreaksAHeadlamp) {
    const Crash c = crash(50 * kKmh, false);
    EXPECT_GT(c.frontDent, 0.02f);  // centimetres...
    EXPECT_LT(c.maxDent, 0.25f);    // ...not metres: no vertex flung away
    EXPECT_LT(c.sideDent, 0.005f);
    EXPECT_TRUE(c.bonnetLoose);
    EXPECT_GE(c.brokenHeadlamps, 1);
    EXPECT_LT(c.engineHealth, 99);
    EXPECT_GT(c.engineHealth, 0);
}

TEST(DamageScenario, TenIntoABarrierBarelyMarksTheCar) {
    const Crash c = crash(10 * kKmh, false);
    EXPECT_LT(c.maxDent, 0.01f);
    EXPECT_FALSE(c.bonnetLoose);
    EXPECT_EQ(c.brokenHeadlamps, 0);
    EXPECT_EQ(c.loosePanels, 0);
    EXPECT_GT(c.engineHealth, 99);
}

TEST(DamageScenario, ASideHitDentsTheSideNotTheFront) {
    const Crash c = crash(40 * kKmh, true);
    EXPECT_GT(c.sideDent, 0.015f);
    EXPECT_LT(c.maxDent, 0.25f);
    EXPECT_LT(c.frontDent, c.sideDent * 0.25f);
    EXPECT_FALSE(c.bonnetLoose);
    EXPECT_EQ(c.brokenHeadlamps, 0);
}

}  // namespace
}  // namespace vehicle_test
