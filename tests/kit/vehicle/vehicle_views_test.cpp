// What the vehicle and its glass read from their renderers: the measured
// box, the default view and the broken-glass swap.

#include "engine/render/camera.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "kit/vehicle/glass_do.h"
#include "vehicle_fixture.h"

#include <gtest/gtest.h>

namespace vehicle_test {
namespace {

// Static, so one mesh serves both cars and outlives their worlds.
MeshAsset* bodyMesh() {
    static MeshAsset asset(makeBox(Vec3(1.8f, 1.2f, 4.0f), Color::white()));
    return &asset;
}

CarProbe* carWithBody(Rig& rig, const Quat& rotation) {
    return rig.addCar(
        Vec3(0, 0.6f, 0),
        [&](CarProbe& c) {
            // Added through the configure callback, so the renderer already exists when the car is
            // created and looks for its views.
            GameObject* body = rig.world.createObject("Body", &c.transform());
            body->transform().setLocalPosition(Vec3(0, 0.7f, 0.3f));
            body->addComponent<MeshRenderer>()->mesh.reset(bodyMesh());
        },
        rotation);
}

// Creates the same car straight and turned, and expects equal bounds because they are measured in
// the car's own axes. The straight car then serves to check the cached visibility.
TEST(VehicleViews, BoundsDoNotDependOnTheRotationAtCreation) {
    Rig straight, turned;
    CarProbe* a = carWithBody(straight, rot::identity);
    CarProbe* b = carWithBody(turned, rot::euler(0, 37, 10));
    // The longest side of the body mesh. A box aligned to the world would differ: a yaw of 37
    // degrees alone stretches its z side to about 4 * 0.80 + 1.8 * 0.60 = 4.28.
    EXPECT_NEAR(a->Size(), 4.0f, 1e-4f);
    EXPECT_NEAR(b->Size(), a->Size(), 1e-4f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b->Bounds().center()[i], a->Bounds().center()[i], 1e-4f);
        EXPECT_NEAR(b->Bounds().extents()[i], a->Bounds().extents()[i], 1e-4f);
    }
    // The body's local z offset, so the centre is relative to the car's root.
    EXPECT_NEAR(a->Bounds().center().z, 0.3f, 1e-4f);
    // The empty BaseViews list took the first renderer found.
    ASSERT_EQ(a->BaseViews.size(), 1u);
    EXPECT_EQ(a->BaseViews[0]->gameObject().name(), "Body");
    // A camera looking at the car: visibility starts false, is tested at
    // most every 0.5 s (the wheels ask every frame) and then follows.
    GameObject* eye = straight.world.createObject("Camera");
    // Unrotated, the camera looks along +z, towards the car from behind.
    eye->transform().setPosition(Vec3(0, 2, -12));
    eye->addComponent<Camera>();
    straight.step(1);
    // The renderer's own flag is up to date after one step, while the car still gives its initial
    // answer.
    EXPECT_TRUE(a->BaseViews[0]->isVisible());
    EXPECT_FALSE(a->VehicleIsVisible());
    // Forty steps must outlast the 0.5 s interval, which holds while a fixed step is longer than
    // 0.0125 s.
    straight.step(40);
    EXPECT_TRUE(a->VehicleIsVisible());
    eye->transform().setRotation(rot::angleAxis(180, vec::up));  // looks away
    straight.step(1);
    EXPECT_TRUE(a->VehicleIsVisible());  // the cached answer lags
    straight.step(40);
    EXPECT_FALSE(a->VehicleIsVisible());
}

// Covers both outcomes of a broken window, each in a fresh world.
TEST(GlassDO, BreakingSwapsTheGlassSlotOrHidesTheRenderer) {
    for (bool withBroken : {true, false}) {
        World world;
        MaterialAsset paint, glass, broken;
        // The slots and the glass index have to be in place before GlassDO is created, since it
        // takes its default material from slot 1.
        world.beginBatch();
        GameObject* o = world.createObject("Window");
        auto* r = o->addComponent<MeshRenderer>();
        r->materials = {Ref<MaterialAsset>(&paint), Ref<MaterialAsset>(&glass)};
        auto* g = o->addComponent<GlassDO>();
        g->GlassMaterialIndex = 1;
        if (withBroken) g->BrokenGlassMaterial.reset(&broken);
        world.endBatch();
        EXPECT_EQ(g->DefaultGlassMaterial(), &glass);
        // One hit big enough to kill the part; the assertion below stops the test if it is not.
        g->SetDamage(150);
        ASSERT_TRUE(g->IsDead());
        if (withBroken) {
            EXPECT_TRUE(r->enabled());
            // Only the glass slot changes; the paint beside it stays.
            EXPECT_EQ(r->material(0), &paint);
            EXPECT_EQ(r->material(1), &broken);
        } else {
            // With no broken material the whole renderer goes dark, paint included, and the slots
            // are left as they were.
            EXPECT_FALSE(r->enabled());
            EXPECT_EQ(r->material(1), &glass);
        }
    }
}

TEST(DamageableObject, CentreOfThePartMesh) {
    World world;
    GameObject* bare = world.createObject("Bare");
    auto* part = bare->addComponent<DamageableObject>();
    // Without a mesh to measure, the centre falls back to the part's origin.
    EXPECT_EQ(part->LocalCenterPoint(), vec::zero);
    static MeshAsset shifted(makeBox(Vec3(1, 1, 1), Color::white()));
    // Moves the vertices, not the object, so the expected 2 can come only from the mesh: its x
    // range becomes 1.5 to 2.5.
    for (auto& p : shifted.mutableMesh().positions) p += Vec3(2, 0, 0);
    GameObject* lamp = world.createObject("Lamp");
    // The renderer goes on before the part, so the mesh is there whenever the part measures it.
    lamp->addComponent<MeshRenderer>()->mesh.reset(&shifted);
    auto* lampPart = lamp->addComponent<DamageableObject>();
    EXPECT_NEAR(lampPart->LocalCenterPoint().x, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace vehicle_test
