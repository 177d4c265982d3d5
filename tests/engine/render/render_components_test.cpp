// The render components in a headless world: bounds, culling into
// isVisible, material slots, particles, trails, and loading from a file.

#include "engine/render/render_components.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_world.h"
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Gives each test a fresh headless World and one box asset, 2 m a side, that its renderers share.
// No GL context is needed: visibility comes from culling on the CPU, which world.frame runs.
class RenderComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test of the fixture, so registering has to work when repeated within
        // one process.
        registerRenderComponents();
        box = std::make_unique<MeshAsset>(makeBox({2, 2, 2}, Color::white()));
    }
    MeshRenderer* addBox(const Vec3& at) {
        GameObject* o = world.createObject("Box");
        o->transform().setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        // The renderer gets a bare pointer while the fixture's unique_ptr keeps ownership, so
        // several renderers can use the same asset.
        r->mesh.reset(box.get());
        return r;
    }
    // The default tag is the one Camera::main finds. A second camera passes another tag so that it
    // doesn't compete for that role.
    Camera* addCamera(const Vec3& at, const Vec3& euler, const char* tag = "MainCamera") {
        GameObject* o = world.createObject("Camera");
        o->setTag(tag);
        o->transform().setPosition(at);
        o->transform().setEulerAngles(euler);
        return o->addComponent<Camera>();
    }
    World world;
    std::unique_ptr<MeshAsset> box;
};

TEST_F(RenderComponents, BoundsFollowTheTransform) {
    MeshRenderer* r = addBox({0, 0, 0});
    EXPECT_NEAR(r->worldBounds().center().x, 0.0f, 1e-5f);
    r->transform().setPosition({10, 2, -3});
    r->transform().setLocalScale({2, 1, 1});
    const Aabb b = r->worldBounds();
    EXPECT_NEAR(b.center().x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.center().y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.center().z, -3.0f, 1e-4f);
    // Extents are half sizes: the 2 m box doubled along x reaches 2 m to each side of its centre,
    // and still 1 m along y.
    EXPECT_NEAR(b.extents().x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents().y, 1.0f, 1e-4f);
    // Turned a quarter about y, the long side lies along z.
    r->transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(r->worldBounds().extents().z, 2.0f, 1e-4f);
    EXPECT_NEAR(r->worldBounds().extents().x, 1.0f, 1e-4f);
}

TEST_F(RenderComponents, VisibilityComesFromCullingAgainstEveryCamera) {
    // With no rotation the camera looks along +z, so z = 20 is ahead of it and z = -20 behind.
    addCamera({0, 0, 0}, {0, 0, 0});
    MeshRenderer* ahead = addBox({0, 0, 20});
    MeshRenderer* behind = addBox({0, 0, -20});
    MeshRenderer* far = addBox({0, 0, 5000});
    MeshRenderer* off = addBox({0, 0, 10});
    // Stands in plain view at z = 10, so being disabled is the only reason it can go unseen.
    off->setEnabled(false);
    EXPECT_FALSE(ahead->isVisible()) << "nothing is visible before a frame has been culled";
    // isVisible reports the result of the last cull, so a frame has to run after each change
    // before the flags can be read.
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(far->isVisible()) << "beyond the far clip";
    EXPECT_FALSE(off->isVisible()) << "a disabled renderer is not seen";

    // A second camera looking back sees the box behind; the first still sees the one ahead.
    addCamera({0, 0, 0}, {0, 180, 0}, "Untagged");
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_TRUE(behind->isVisible());

    // Moving a box out of view is seen at the next cull.
    ahead->transform().setPosition({500, 0, 20});
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(ahead->isVisible());
}

TEST_F(RenderComponents, CameraMaskAndDisabledCamerasLeaveObjectsUnseen) {
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 0});
    MeshRenderer* r = addBox({0, 0, 20});
    r->gameObject().setLayer(5);
    // Sets every bit but the fifth, the layer the box was just put on, so the camera skips it
    // although it is in view.
    cam->cullingMask = LayerMask(~(1u << 5));
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(r->isVisible());
    cam->cullingMask = LayerMask::all();
    // A disabled camera drops out twice over: it no longer makes anything visible, and
    // Camera::main no longer returns it.
    cam->setEnabled(false);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(Camera::main(world), nullptr);
    cam->setEnabled(true);
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(Camera::main(world), cam);
}

TEST_F(RenderComponents, OneSlotsMaterialIsSwappedAndTheOthersStay) {
    MaterialAsset red, glass, blue;
    red.color = {1, 0, 0, 1};
    // Carries the asset's edited colour into the material that material() hands out.
    red.apply();
    blue.color = {0, 0, 1, 1};
    blue.apply();
    MeshRenderer* r = addBox({0, 0, 0});
    r->setMaterial(0, &red);
    r->setMaterial(1, &glass);
    EXPECT_EQ(r->materialFor(0), &red.material());
    EXPECT_EQ(r->materialFor(1), &glass.material());
    // Only slots 0 and 1 were set, so asking for slot 7 falls back to slot 1.
    EXPECT_EQ(r->materialFor(7), &glass.material()) << "extra submeshes take the last slot";
    r->setMaterial(0, &blue);
    EXPECT_EQ(r->materialFor(0), &blue.material());
    EXPECT_EQ(r->materialFor(1), &glass.material());
    EXPECT_EQ(red.material().baseColor, Color(1, 0, 0, 1)) << "the shared material is untouched";
    // Emission goes through the renderer's own block.
    r->setEmission({2, 0, 0, 1});
    EXPECT_TRUE(r->hasProperties());
    EXPECT_EQ(red.material().emission, Color(0, 0, 0, 1));
}

TEST_F(RenderComponents, ParticlesAreCountedExpireAndNeverGrowTheStore) {
    GameObject* o = world.createObject("Smoke");
    auto* e = o->addComponent<ParticleEmitter>();
    e->maxParticles = 50;
    // Equal ends make the random range a fixed value. All particles from emit(count) live for
    // exactly one second, and the counts below don't depend on the seed.
    e->startLifetime = {1.0f, 1.0f};
    e->seed = 4;
    // Keeps the emitter from making particles of its own, so the counts come from the emit calls
    // alone.
    e->playOnCreated = false;
    e->emit(10);
    EXPECT_EQ(e->particleCount(), 10);
    const int capacity = e->capacity();
    // The arguments are position, velocity, size, lifetime and colour, so this one lives 0.25 s
    // whatever startLifetime says.
    e->emit({0, 1, 0}, {0, 0, 0}, 0.5f, 0.25f, Color::white());
    EXPECT_EQ(e->particleCount(), 11);
    e->simulate(0.5f);
    EXPECT_EQ(e->particleCount(), 10) << "the quarter-second particle is gone";
    // Ten particles are alive and the maximum is 50, so 40 of the 1000 are added and the rest are
    // dropped.
    e->emit(1000);
    EXPECT_EQ(e->particleCount(), 50) << "emitting past the maximum stops at it";
    EXPECT_EQ(e->capacity(), capacity);
    // The first ten are now 0.5 + 0.6 = 1.1 s old and go. The 40 later ones are only 0.6 s old and
    // stay until the next step.
    e->simulate(0.6f);
    EXPECT_EQ(e->particleCount(), 40) << "the first ten reached their one-second life";
    e->simulate(1.0f);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_EQ(e->batch().particles.size(), 0u);
}

// An idle emitter skips its frame; a new maximum still sizes its store on
// the next frame, as it would if the frame had run.
TEST_F(RenderComponents, AnIdleEmitterTakesANewMaximumOnItsNextFrame) {
    GameObject* o = world.createObject("Idle");
    auto* e = o->addComponent<ParticleEmitter>();
    e->playOnCreated = false;
    e->maxParticles = 20;
    // The store takes its size from maxParticles during a frame, so frames have to run before
    // capacity is checked.
    world.runFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(e->capacity(), 20);
    e->maxParticles = 7;
    world.runFrames(1, 1.0f / 60.0f);
    EXPECT_EQ(e->capacity(), 7);
    // Shows that the smaller store is really in force: 100 are asked for and 7 fit.
    e->emit(100);
    EXPECT_EQ(e->particleCount(), 7);
    // Back to idle once they run out, and a played one emits again.
    world.runFrames(120, 1.0f / 60.0f);
    EXPECT_EQ(e->particleCount(), 0);
    e->rate = 60.0f;
    e->play();
    // At 60 a second, three frames of 1/60 s are due about three particles. The check asks only
    // for one, so rounding can't fail it.
    world.runFrames(3, 1.0f / 60.0f);
    EXPECT_GT(e->particleCount(), 0);
}

TEST_F(RenderComponents, TheDrawnParticlesShowEachOnesAgeAndTheOnesEmittedSinceTheLastStep) {
    GameObject* o = world.createObject("Puff");
    auto* e = o->addComponent<ParticleEmitter>();
    e->playOnCreated = false;
    e->endSizeScale = 3.0f;
    e->startColor = {1, 1, 1, 1};
    e->endColor = {0, 0, 0, 0};
    e->emit({0, 1, 0}, {0, 0, 0}, 2.0f, 1.0f, Color::white());
    // Takes the first particle to a quarter of its one-second life.
    e->simulate(0.25f);
    // Born after the step: drawn as it is at birth, not with stale looks.
    e->emit({5, 0, 0}, {0, 0, 0}, 1.0f, 2.0f, Color(1, 0, 0, 1));
    const auto drawn = e->batch().particles;
    ASSERT_EQ(drawn.size(), 2u);
    // Size grows evenly from 1 to endSizeScale times the birth size. At a quarter of the life that
    // is 1 + 2 · 0.25 = 1.5, so 2.0 is drawn as 3.0.
    EXPECT_FLOAT_EQ(drawn[0].size, 2.0f * (1.0f + 2.0f * 0.25f));
    EXPECT_FLOAT_EQ(drawn[0].color.a, 0.75f);
    EXPECT_EQ(drawn[1].position, Vec3(5, 0, 0));
    EXPECT_FLOAT_EQ(drawn[1].size, 1.0f);
    EXPECT_EQ(drawn[1].color, Color(1, 0, 0, 1));
    // Half way through its life the second one is half faded; the first is gone.
    e->simulate(0.75f);
    const auto later = e->batch().particles;
    ASSERT_EQ(later.size(), 1u);
    EXPECT_FLOAT_EQ(later[0].size, 1.0f * (1.0f + 2.0f * 0.375f));
    EXPECT_FLOAT_EQ(later[0].color.a, 0.625f);
}

TEST_F(RenderComponents, PlayingEmitterFollowsItsRateAndStopLetsParticlesRunOut) {
    GameObject* o = world.createObject("Exhaust");
    auto* e = o->addComponent<ParticleEmitter>();
    e->rate = 30.0f;
    // Outlasts the 1.5 s this test runs, so no particle expires and the count changes only through
    // emission.
    e->startLifetime = {10.0f, 10.0f};
    e->gravity = 1.0f;
    e->startSpeed = {0.0f, 0.0f};
    e->seed = 2;
    EXPECT_TRUE(e->isPlaying());
    world.runFrames(60, 1.0f / 60.0f);
    // One second at 30 a second. The tolerance of one allows for the fraction of a particle
    // carried between frames.
    EXPECT_NEAR(e->particleCount(), 30, 1);
    // Gravity pulled the first ones down.
    float lowest = 0.0f;
    for (const Particle& p : e->batch().particles) lowest = std::min(lowest, p.position.y);
    // Falling from rest for nearly a second covers about 4.9 m at 9.81 m/s². The gravity field is
    // therefore a multiplier: as an acceleration of 1 m/s² it would give only about 0.5 m.
    EXPECT_LT(lowest, -3.0f);
    e->stop();
    const int before = e->particleCount();
    // Half a second without emission: stop leaves the living particles alone, so the count neither
    // rises nor drops.
    world.runFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(e->particleCount(), before);
}

TEST_F(RenderComponents, TrailPointsExpireAndStretchesStayApart) {
    GameObject* o = world.createObject("Skid");
    auto* t = o->addComponent<TrailRenderer>();
    t->time = 1.0f;
    t->minVertexDistance = 0.5f;
    t->maxPoints = 16;
    // Each step of 1 m is longer than minVertexDistance, so every advance lays a point.
    for (int i = 0; i < 10; ++i) {
        o->transform().setPosition({0, 0, static_cast<float>(i)});
        t->advance(0.1f);
    }
    EXPECT_EQ(t->pointCount(), 10);
    // Standing still adds nothing; a second later the laid points have faded
    // and only a fresh one where the object stands is left.
    for (int i = 0; i < 10; ++i) t->advance(0.11f);
    ASSERT_EQ(t->pointCount(), 1);
    EXPECT_FLOAT_EQ(t->point(0).position.z, 9.0f);
    EXPECT_LT(t->point(0).age, 1.0f);

    // These steps take 0.4 s in all, less than the one-second life, so it is the 16-point limit
    // that removes the older points and not their age.
    for (int i = 0; i < 40; ++i) {
        o->transform().setPosition({0, 0, static_cast<float>(i)});
        t->advance(0.01f);
    }
    EXPECT_EQ(t->pointCount(), 16) << "a full store drops its oldest point";
    EXPECT_EQ(t->capacity(), 16);
    // Point 0 is the oldest and the highest index the newest, so the last slot holds the final
    // position.
    EXPECT_FLOAT_EQ(t->point(15).position.z, 39.0f);

    t->clear();
    o->transform().setPosition({0, 0, 0});
    t->advance(0.01f);
    // Moving while this is off lays nothing, which leaves a gap between z = 0 and z = 10 once it
    // is switched on again.
    t->emitting = false;
    o->transform().setPosition({0, 0, 5});
    t->advance(0.01f);
    EXPECT_EQ(t->pointCount(), 1);
    t->emitting = true;
    o->transform().setPosition({0, 0, 10});
    t->advance(0.01f);
    // The gap is bridged by two zero-width points: nothing is drawn across it.
    ASSERT_EQ(t->pointCount(), 4);
    EXPECT_FLOAT_EQ(t->point(1).width, 0.0f);
    EXPECT_FLOAT_EQ(t->point(2).width, 0.0f);
    EXPECT_FLOAT_EQ(t->point(2).position.z, 10.0f);
    // The new stretch begins at full width, after the two points that close the old one and open
    // the new one.
    EXPECT_GT(t->point(3).width, 0.0f);
}

TEST_F(RenderComponents, SceneFileWithRenderComponentsLoads) {
    const char* text = R"({
      "name": "T",
      "objects": [
        { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera", "fieldOfView": 40 } ] },
        { "name": "Sun", "components": [ { "type": "SceneEnvironment", "fog": false, "sunIntensity": 0.5 } ] },
        { "name": "Lamp", "position": [0, 2, 5],
          "components": [ { "type": "Light", "lightType": "Spot", "range": 12, "spotAngle": 40 } ] },
        { "name": "Smoke", "components": [ { "type": "ParticleEmitter", "maxParticles": 12, "shape": "Sphere" } ] },
        { "name": "Skid", "components": [ { "type": "TrailRenderer", "flatOnGround": true, "time": 3 } ] },
        { "name": "Box", "position": [0, 0, 8],
          "components": [ { "type": "MeshRenderer", "mesh": { "asset": "TestBoxMesh" },
                            "materials": [ { "asset": "TestRedMaterial" } ], "castShadows": false } ] }
      ] })";
    // The scene text refers to both assets by name, so they have to be in Resources before it is
    // loaded.
    Resources::add("TestBoxMesh", std::make_unique<MeshAsset>(makeBox({1, 1, 1}, Color::white())));
    auto mat = std::make_unique<MaterialAsset>();
    mat->color = {1, 0, 0, 1};
    mat->apply();
    Resources::add("TestRedMaterial", std::move(mat));
    std::string error;
    ASSERT_TRUE(content::loadSceneJson(world, Json::parse(text), "test.scene.json", error))
        << error;
    // Culling and the sizing of the particle store happen in a frame, so isVisible and capacity
    // are read only after this one.
    world.frame(1.0f / 60.0f);
    Camera* cam = Camera::main(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    auto* r = world.find("Box")->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->castShadows);
    EXPECT_EQ(r->materialFor(0)->baseColor, Color(1, 0, 0, 1));
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(world.find("Smoke")->getComponent<ParticleEmitter>()->capacity(), 12);
    EXPECT_TRUE(world.find("Skid")->getComponent<TrailRenderer>()->flatOnGround);

    // A bad enum value and an unknown generator are load errors naming the place.
    World other;
    const char* bad = R"({ "name": "B", "objects": [
        { "name": "L", "components": [ { "type": "Light", "lightType": "Laser" } ] } ] })";
    EXPECT_FALSE(content::loadSceneJson(other, Json::parse(bad), "bad.scene.json", error));
    EXPECT_NE(error.find("Laser"), std::string::npos) << error;
}

TEST(MeshRecipe, GeneratorsBuildAndBadRecipesSayWhy) {
    struct Case {
        const char* json;
        // False for the unknown generator, the grid with no cells along one side and the road with
        // a single point, as one point has no direction to follow.
        bool ok;
    };
    const Case cases[] = {
        {R"({"generator": "roundedBox", "size": [1, 2, 3], "bevel": 0.1})", true},
        {R"({"generator": "wheel", "radius": 0.3})", true},
        {R"({"generator": "carBody"})", true},
        {R"({"generator": "tree", "tiers": 2})", true},
        {R"({"generator": "terrain", "cells": [8, 8], "cellSize": 2,
             "path": [[0, 0, 0], [10, 0, 10]]})",
         true},
        {R"({"generator": "teapot"})", false},
        {R"({"generator": "terrain", "cells": [0, 8]})", false},
        {R"({"generator": "road", "path": [[0, 0, 0]]})", false},
    };
    for (const Case& c : cases) {
        MeshAsset asset;
        ReflectContext ctx;
        const Json j = Json::parse(c.json);
        // The prefix is put in front of field names in error messages, as the out-of-range test
        // below relies on.
        Reflector r(j, "/fields", ctx);
        asset.reflect(r);
        EXPECT_EQ(ctx.errors.empty(), c.ok) << c.json;
        // A refused recipe has to leave the mesh without triangles as well as report an error.
        EXPECT_EQ(asset.mesh().triangleCount() > 0, c.ok) << c.json;
    }
}

TEST(MeshRecipe, SizesAndCountsPastAnyLevelAreLoadErrors) {
    // Pairs a recipe with the field its error must name. The values are valid JSON numbers, so
    // only a range check on the field can refuse them, and it has to act before anything of that
    // size is built.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"generator": "scatter", "parts": [], "count": 1000000000})", "/fields/count"},
        {R"({"generator": "cylinder", "segments": 100000000})", "/fields/segments"},
        {R"({"generator": "tree", "tiers": 1000000})", "/fields/tiers"},
        {R"({"generator": "box", "size": [1, 1e30, 1]})", "/fields/size"},
        {R"({"generator": "cone", "radius": -1})", "/fields/radius"},
    };
    for (const auto& [json, field] : cases) {
        MeshAsset asset;
        ReflectContext ctx;
        const Json j = Json::parse(json);
        Reflector r(j, "/fields", ctx);
        asset.reflect(r);
        // Stops the test when there is no error, since the next line reads the first one.
        ASSERT_FALSE(ctx.errors.empty()) << json;
        EXPECT_NE(ctx.errors[0].find(std::string(field) + ": out of range"), std::string::npos)
            << ctx.errors[0];
    }
}

TEST(RenderWorldGlobals, CurvatureValuesAreKeptByName) {
    RenderWorld::setGlobalFloat("_CurvatureX", 0.002f);
    RenderWorld::setGlobalFloat("_Dist", 30.0f);
    RenderWorld::setGlobalFloat("_CurvatureX", 0.004f);
    EXPECT_FLOAT_EQ(RenderWorld::globalFloat("_CurvatureX"), 0.004f);
    EXPECT_FLOAT_EQ(RenderWorld::globalFloat("_Dist"), 30.0f);
    EXPECT_FLOAT_EQ(RenderWorld::globalFloat("_Unknown"), 0.0f);
    // The globals are static and outlive this test. Zero is also what an unset name reads as, so
    // later tests find the world flat again.
    RenderWorld::setGlobalFloat("_CurvatureX", 0.0f);
    RenderWorld::setGlobalFloat("_Dist", 0.0f);
}

}  // namespace
// The two boxes are added at different times while there is no camera. Both must still be found
// once one arrives, so objects that went unseen for several frames can't have been forgotten.
TEST_F(RenderComponents, WithNoCameraNothingIsSeenUntilOneIsAdded) {
    MeshRenderer* first = addBox({0, 0, 20});
    world.frame(1.0f / 60.0f);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(first->isVisible());
    MeshRenderer* later = addBox({0, 0, 30});
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(later->isVisible());
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 0});
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(later->isVisible());
    // The camera gone, what it saw is unseen again.
    world.destroy(&cam->gameObject());
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(later->isVisible());
}

// A renderer or camera destroyed after many quiet frames leaves the lists
// at once: the next culls neither see nor touch it, and the rest keep going.
TEST_F(RenderComponents, WhatIsDestroyedAfterQuietFramesIsDroppedFromCulling) {
    struct Case {
        const char* what;
        int renderer;      ///< index of the renderer destroyed, or -1
        bool wholeObject;  ///< its object, not just the component
        bool camera;       ///< the camera goes
        // Three boxes are visible at first, so losing one leaves 2, and losing the camera leaves
        // 0.
        int visibleAfter;
    };
    const Case cases[] = {
        {"a renderer", 1, false, false, 2},
        {"a renderer's object", 0, true, false, 2},
        {"the last renderer's object", 2, true, false, 2},
        {"the camera", -1, false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new world for each case, so one case's destroyed objects can't affect the next. The
        // box asset comes from the fixture and outlives it.
        World w;
        GameObject* camObject = w.createObject("Camera");
        camObject->setTag("MainCamera");
        camObject->addComponent<Camera>();
        std::vector<MeshRenderer*> boxes;
        for (int i = 0; i < 3; ++i) {
            GameObject* o = w.createObject("Box");
            // The boxes stand 1 m apart at z = 20, all well within the view of a camera at the
            // origin.
            o->transform().setPosition({static_cast<float>(i), 0, 20});
            auto* r = o->addComponent<MeshRenderer>();
            r->mesh.reset(box.get());
            boxes.push_back(r);
        }
        // Enough unchanged frames for any state kept between culls to settle before something is
        // destroyed.
        for (int f = 0; f < 100; ++f) w.frame(1.0f / 60.0f);
        ASSERT_EQ(RenderWorld::of(w).visibleRenderers(), 3);
        if (k.camera) w.destroy(camObject);
        if (k.renderer >= 0) {
            MeshRenderer* gone = boxes[static_cast<size_t>(k.renderer)];
            if (k.wholeObject)
                w.destroy(&gone->gameObject());
            else
                w.destroy(gone);
            // Drops the pointer to the destroyed renderer, so the loop at the end calls isVisible
            // only on live ones.
            boxes.erase(boxes.begin() + k.renderer);
        }
        for (int f = 0; f < 3; ++f) w.frame(1.0f / 60.0f);
        EXPECT_EQ(RenderWorld::of(w).visibleRenderers(), k.visibleAfter);
        // The survivors are checked one by one as well, since a right total could still hide a
        // flag set on the wrong renderer.
        for (MeshRenderer* r : boxes) EXPECT_EQ(r->isVisible(), !k.camera);
    }
}

}  // namespace engine
