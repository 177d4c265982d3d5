// Ground lookup, its cache, terrain cells and the default surface.

#include "kit/vehicle/ground_detection.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/terrain_collider.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/terrain_ground_entity.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace Torvek;

TEST(GroundDetection, WithoutAnInstanceTheLookupIsEmptyAndSaysSoOnce) {
    World world;
    LogCapture log;
    Log::setStderr(false);
    GameObject* road = world.createObject("Road");
    // Every wheel asks every step; the log says it once.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
    EXPECT_EQ(log.count("Scene without GroundDetection"), 1);

    // Once the world has had one again, losing it is news again.
    GameObject* ground = world.createObject("GroundDetection");
    ground->addComponent<GroundDetection>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
    world.destroyImmediate(ground);
    for (int i = 0; i < 10; ++i) GroundDetection::GetGroundEntity(road);
    EXPECT_EQ(log.count("Scene without GroundDetection"), 2);

    // Said per world: another world's missing instance is its own news.
    World other;
    GroundDetection::GetGroundEntity(other.createObject("Road"));
    EXPECT_EQ(log.count("Scene without GroundDetection"), 3);
}

TEST(GroundDetection, AnObjectWithoutAnEntityIsSearchedAgainAfterAWhile) {
    World world;
    world.createObject("GroundDetection")->addComponent<GroundDetection>();
    GameObject* bare = world.createObject("Bare");
    EXPECT_EQ(GroundDetection::GetGroundEntity(bare), nullptr);
    auto* late = bare->addComponent<ObjectGroundEntity>();
    late->GroundConfig.WheelStiffness = 0.5f;
    // Within the re-check time the empty answer stands (no search per wheel per step)...
    EXPECT_EQ(GroundDetection::GetGroundEntity(bare), nullptr);
    // ...after it the entity added later is found.
    const int frames =
        static_cast<int>(GroundDetection::kNoEntityRecheckSeconds / Time::kFixedDeltaTime) + 2;
    world.runFrames(frames, Time::kFixedDeltaTime);
    EXPECT_EQ(GroundDetection::GetGroundEntity(bare), late);

    GameObject* grass = world.createObject("Grass");
    auto* entity = grass->addComponent<ObjectGroundEntity>();
    entity->GroundConfig.WheelStiffness = 0.6f;
    EXPECT_EQ(GroundDetection::GetGroundEntity(grass), entity);
    EXPECT_FLOAT_EQ(entity->GetGroundConfig(Vec3(5, 0, 5))->WheelStiffness, 0.6f);
    // An entity destroyed is searched for again at once: a second one is found.
    world.destroy(entity);
    world.frame(Time::kFixedDeltaTime);
    auto* replacement = grass->addComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(grass), replacement);
    // An entity left unset keeps the wheel's current friction.
    auto* unset = world.createObject("Unset")->addComponent<ObjectGroundEntity>();
    EXPECT_EQ(unset->GetGroundConfig(Vec3(0)), nullptr);
}

TEST(GroundDetection, AnObjectMadeWhereADestroyedOneLivedIsSearchedAfresh) {
    World world;
    world.createObject("GroundDetection")->addComponent<GroundDetection>();
    // Destroy and remake until the allocator hands the old address out again
    // (it almost always does at once); the lookup must not mix the two up.
    bool reused = false;
    for (int attempt = 0; attempt < 16 && !reused; ++attempt) {
        GameObject* old = world.createObject("Old");
        const void* address = old;
        EXPECT_EQ(GroundDetection::GetGroundEntity(old), nullptr);
        world.destroyImmediate(old);
        GameObject* fresh = world.createObject("Fresh");
        reused = static_cast<const void*>(fresh) == address;
        auto* entity = fresh->addComponent<ObjectGroundEntity>();
        EXPECT_EQ(GroundDetection::GetGroundEntity(fresh), entity);
    }
    // Allocators that hold freed memory back (the address sanitizer) never reuse it.
    if (!reused) GTEST_SKIP() << "no address was reused; the case was not exercised";
}

// A wheel keeps a hint between asks; with it the answers must be the cache's.
TEST(GroundDetection, AHintKeptBetweenAsksAnswersAsTheCacheDoes) {
    World world;
    auto* ground = world.createObject("GroundDetection")->addComponent<GroundDetection>();
    GameObject* road = world.createObject("Road");
    auto* asphalt = road->addComponent<ObjectGroundEntity>();
    GameObject* verge = world.createObject("Verge");
    GroundLookupHint hint;

    // One hint for two objects in turn answers for the one asked about.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ground->Lookup(*road, hint), asphalt);
        EXPECT_EQ(ground->Lookup(*verge, hint), nullptr);
    }
    // A destroyed entity is not answered from the hint; its successor is.
    EXPECT_EQ(ground->Lookup(*road, hint), asphalt);
    world.destroy(asphalt);
    world.frame(Time::kFixedDeltaTime);
    auto* resurfaced = road->addComponent<ObjectGroundEntity>();
    EXPECT_EQ(ground->Lookup(*road, hint), resurfaced);

    // An empty answer holds for the re-check time, then the entity added is found.
    EXPECT_EQ(ground->Lookup(*verge, hint), nullptr);
    auto* grass = verge->addComponent<ObjectGroundEntity>();
    EXPECT_EQ(ground->Lookup(*verge, hint), nullptr);
    EXPECT_EQ(ground->Lookup(*verge), nullptr);
    const int frames =
        static_cast<int>(GroundDetection::kNoEntityRecheckSeconds / Time::kFixedDeltaTime) + 2;
    world.runFrames(frames, Time::kFixedDeltaTime);
    EXPECT_EQ(ground->Lookup(*verge, hint), grass);
    EXPECT_EQ(ground->Lookup(*verge), grass);
}

TEST(GroundDetection, AHintFromAnotherInstanceOrBeforeASweepIsNotTrusted) {
    World first;
    World second;
    auto* a = first.createObject("GroundDetection")->addComponent<GroundDetection>();
    auto* b = second.createObject("GroundDetection")->addComponent<GroundDetection>();
    GameObject* road = first.createObject("Road");
    GroundLookupHint hint;
    EXPECT_EQ(a->Lookup(*road, hint), nullptr);
    auto* asphalt = road->addComponent<ObjectGroundEntity>();
    // The first instance's empty answer still holds; the second never searched.
    EXPECT_EQ(a->Lookup(*road, hint), nullptr);
    EXPECT_EQ(b->Lookup(*road, hint), asphalt);
    EXPECT_EQ(a->Lookup(*road, hint), nullptr);

    // Enough objects asked about and destroyed make the cache sweep them out;
    // the hints taken before still lead to the right answers.
    GroundLookupHint early;
    EXPECT_EQ(b->Lookup(*road, early), asphalt);
    for (size_t i = 0; i <= GroundDetection::kSweepAtEntries; ++i) {
        GameObject* gone = first.createObject("Gone");
        GroundLookupHint h;
        b->Lookup(*gone, h);
        first.destroyImmediate(gone);
    }
    EXPECT_EQ(b->Lookup(*road, early), asphalt);
    EXPECT_EQ(b->Lookup(*road, hint), asphalt);
}

struct TerrainRig {
    World world;
    TerrainGroundEntity* entity = nullptr;
    TerrainRig(int R, float size, const std::vector<TerrainGroundConfig>& configs) {
        world.beginBatch();
        GameObject* t = world.createObject("Terrain");
        auto* terrain = t->addComponent<TerrainCollider>();
        terrain->setHeights(2, 2, {0, 0, 0, 0}, Vec3(size, 0, size));
        std::vector<float> weights(size_t(R) * R * 3, 0.0f);
        // Layer 2 dominates the cell x = 5, z = 1; cell (0, 0) ties layers 0 and 1.
        weights[(size_t(1) * R + 5) * 3 + 2] = 0.9f;
        weights[(size_t(1) * R + 5) * 3 + 1] = 0.1f;
        weights[0] = 0.5f;
        weights[1] = 0.5f;
        terrain->setAlphamap(R, R, 3, std::move(weights));
        entity = t->addComponent<TerrainGroundEntity>();
        entity->DefaultConfig.Caption = "Default";
        entity->DefaultConfig.WheelStiffness = 1;
        entity->GroundConfigs = configs;
        world.endBatch();
    }
};

TerrainGroundConfig layer(uint8_t index, float stiffness) {
    TerrainGroundConfig c;
    c.TextureIndex = index;
    c.GroundConfig.WheelStiffness = stiffness;
    return c;
}

TEST(TerrainGroundEntity, CellIndexAndDominantLayer) {
    TerrainRig rig(512, 1000, {layer(2, 0.45f), layer(0, 0.8f)});
    LogCapture log;
    rig.entity->CacheDominantTextures();
    EXPECT_TRUE(log.contains("Dominant textures cached"));
    EXPECT_FLOAT_EQ(rig.entity->StepX, 1.953125f);
    ASSERT_EQ(rig.entity->DominateTextures.size(), 512u * 512u);
    EXPECT_EQ(rig.entity->DominateTextures[2561], 2);
    EXPECT_EQ(rig.entity->DominateTextures[0], 0);  // a tie goes to the lower layer
    EXPECT_FLOAT_EQ(rig.entity->GetGroundConfig(Vec3(10, 0, 3))->WheelStiffness, 0.45f);
    // Layer 1 has no configuration; points off the map read the default.
    rig.entity->DominateTextures[2562] = 1;
    EXPECT_EQ(rig.entity->GetGroundConfig(Vec3(10, 0, 5))->Caption, "Default");
    for (Vec3 p : {Vec3(-5, 0, 3), Vec3(10, 0, 1200), Vec3(1e12f, 0, 0)})
        EXPECT_EQ(rig.entity->GetGroundConfig(p)->Caption, "Default") << p.x << " " << p.z;
}

TEST(TerrainGroundEntity, DuplicateLayersLogAndTheFirstWins) {
    LogCapture log;
    Log::setStderr(false);
    TerrainRig rig(8, 80, {layer(2, 0.45f), layer(2, 0.1f), layer(2, 0.2f)});
    EXPECT_EQ(
        log.count(
            "[TerrainGroundDetection.GroundConfigs] The value [2] is already in the dictionary"),
        2);
    rig.entity->DominateTextures.assign(64, 2);
    rig.entity->StepX = rig.entity->StepZ = 10;
    EXPECT_FLOAT_EQ(rig.entity->GetGroundConfig(Vec3(15, 0, 15))->WheelStiffness, 0.45f);
}

}  // namespace
