// A loaded recipe makes its mesh on the first read. The late mesh must be
// the one an eager build makes, a bad recipe must still fail its load, and
// a drawn frame must make every mesh before it draws, while a frame with
// nothing to draw on leaves the unread ones alone.

#include "engine/render/mesh_asset.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// 160 by 120 cells of 0.5 cover x from -40 to 40 and z from -30 to 30, so the path and the
// forest's area both lie inside the ground.
constexpr const char* kGround = R"({ "type": "Mesh", "fields": {
    "generator": "terrain", "cells": [160, 120], "cellSize": 0.5, "origin": [-40, 0, -30],
    "hillHeight": 4, "hillSize": 20, "seed": 5, "flatWidth": 8,
    "path": [[-30, 0, -20], [0, 0, 0], [30, 0, 25]] } })";
// The path repeats kGround's three points, so the road runs where the terrain was shaped for it.
// Change both together.
constexpr const char* kRoad = R"({ "type": "Mesh", "fields": {
    "generator": "road", "width": 7, "ground": { "asset": "meshes/t/Ground" },
    "path": [[-30, 0, -20], [0, 0, 0], [30, 0, 25]] } })";
constexpr const char* kTree = R"({ "type": "Mesh", "fields": {
    "generator": "tree", "height": 5, "radius": 1.2, "tiers": 3, "segments": 7 } })";
// Names four other recipes, so making this one pulls in Tree, Rock, Ground and Road. A name
// changed in kFiles has to change here too.
constexpr const char* kForest = R"({ "type": "Mesh", "fields": {
    "generator": "scatter", "count": 60, "seed": 9,
    "parts": [ { "asset": "meshes/t/Tree" }, { "asset": "meshes/t/Rock" } ],
    "areaMin": [-34, -28], "areaMax": [34, 28], "clearance": 6,
    "ground": { "asset": "meshes/t/Ground" }, "avoid": { "asset": "meshes/t/Road" } } })";

struct RecipeFile {
    const char* name;
    const char* json;
};

// Names are paths under the content root without the ".asset.json" that SetUp adds. The first
// seven recipes build; the last four are well-formed JSON whose values the load must refuse.
const RecipeFile kFiles[] = {
    {"meshes/t/Box", R"({ "type": "Mesh", "fields": { "generator": "box", "size": [1, 2, 3] } })"},
    {"meshes/t/Rock",
     R"({ "type": "Mesh", "fields": { "generator": "rock", "radius": 0.8, "seed": 3 } })"},
    {"meshes/t/Body",
     R"({ "type": "Mesh", "fields": { "generator": "carBody", "maxEdge": 0.4 } })"},
    {"meshes/t/Tree", kTree},
    {"meshes/t/Ground", kGround},
    {"meshes/t/Road", kRoad},
    {"meshes/t/Forest", kForest},
    {"meshes/t/NoSuchKind", R"({ "type": "Mesh", "fields": { "generator": "blob" } })"},
    {"meshes/t/EmptyScatter",
     R"({ "type": "Mesh", "fields": { "generator": "scatter", "parts": [] } })"},
    {"meshes/t/FlatTerrain",
     R"({ "type": "Mesh", "fields": { "generator": "terrain", "cells": [0, 8] } })"},
    {"meshes/t/ShortRoad",
     R"({ "type": "Mesh", "fields": { "generator": "road", "path": [[0, 0, 0]] } })"},
};

// Compares bit for bit with no tolerance, because both meshes come from the same recipe and must
// not differ by even a rounding step. Id and revision are left out: they belong to the mesh
// object, not to its shape.
void expectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.colors.size(), b.colors.size());
    // The size check above only records a failure and goes on, so the loop stops at the shorter
    // array. The ASSERT leaves this helper at the first wrong colour, which keeps a wholly
    // different mesh from printing thousands of lines.
    for (size_t i = 0; i < std::min(a.colors.size(), b.colors.size()); ++i)
        ASSERT_TRUE(a.colors[i].r == b.colors[i].r && a.colors[i].g == b.colors[i].g &&
                    a.colors[i].b == b.colors[i].b && a.colors[i].a == b.colors[i].a)
            << "colour " << i;
    EXPECT_EQ(a.uvs, b.uvs);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.submeshCount(), b.submeshCount());
    EXPECT_EQ(a.bounds().min, b.bounds().min);
    EXPECT_EQ(a.bounds().max, b.bounds().max);
}

// Gives each test a private content root filled from kFiles and puts the old root back afterwards.
// Several tests load the same names and expect an unread mesh, so an asset made in one test must
// not be handed on to the next.
class MeshAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        registerRenderComponents();
        oldRoot_ = Resources::contentRoot();
        // The process id keeps test processes running at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("vandrel_mesh_asset_" + std::to_string(getpid()));
        // Clears what a crashed run with the same process id may have left; a missing directory is
        // no error here.
        fs::remove_all(root_);
        for (const RecipeFile& f : kFiles) {
            const fs::path file = root_ / (std::string(f.name) + ".asset.json");
            // The names contain slashes, so the directories under the root must exist before the
            // stream can create the file.
            fs::create_directories(file.parent_path());
            // The stream is a temporary: it is flushed and closed at the end of this statement,
            // before anything loads the file.
            std::ofstream(file) << f.json;
        }
        Resources::setContentRoot(root_);
    }
    void TearDown() override {
        // The root is switched back first, so Resources no longer points at the directory when it
        // is deleted.
        Resources::setContentRoot(oldRoot_);
        fs::remove_all(root_);
    }
    // Gives null both when the load fails and when the asset is of another type, and records the
    // failure with the reason. ASSERT macros need a void function, so the callers do the stopping
    // themselves. They never delete the pointer.
    static MeshAsset* load(const char* name) {
        std::string why;
        auto* asset = dynamic_cast<MeshAsset*>(Resources::loadAsset(name, why));
        EXPECT_NE(asset, nullptr) << name << ": " << why;
        return asset;
    }

private:
    fs::path oldRoot_;
    fs::path root_;
};

}  // namespace

TEST_F(MeshAssetTest, TheMeshMadeOnFirstReadIsTheOneALoadUsedToMake) {
    // The forest last: it reads its parts, ground and road while being made.
    for (const char* name : {"meshes/t/Box", "meshes/t/Rock", "meshes/t/Body", "meshes/t/Tree",
                             "meshes/t/Ground", "meshes/t/Road", "meshes/t/Forest"}) {
        SCOPED_TRACE(name);
        MeshAsset* asset = load(name);
        ASSERT_NE(asset, nullptr);
        // The unread state of a freshly loaded forest is asserted in
        // OnlyADrawnFrameMakesTheMeshesNoOneRead instead.
        if (std::string(name) != "meshes/t/Forest") {
            EXPECT_FALSE(asset->meshMade());
        }
        Mesh eager;
        Heightmap heights;
        // build() writes into the locals and returns an empty string on success, so the asset
        // itself still waits for its first read.
        ASSERT_EQ(asset->recipe.build(eager, heights), "");
        // Two empty meshes would compare equal and prove nothing.
        ASSERT_FALSE(eager.positions.empty());
        // A terrain's heights are there at load: roads, scatters and props read them.
        if (asset->recipe.generator == "terrain") {
            EXPECT_FALSE(asset->meshMade());
            ASSERT_TRUE(asset->heightmap().valid());
            EXPECT_EQ(asset->heightmap().heights, heights.heights);
            // Sample by sample, measuring every leg of the path: the same bits
            // as the indexed heights made on several threads.
            const MeshRecipe& r = asset->recipe;
            const Heightmap one = Heightmap::fromFunction(
                static_cast<int>(r.cells.x), static_cast<int>(r.cells.y), r.cellSize, r.origin,
                [&r](float x, float z) { return r.terrainHeight(x, z); });
            EXPECT_EQ(asset->heightmap().heights, one.heights);
        }
        // This call to mesh() is the first read, so the checks for an unmade mesh have to stand
        // above it.
        expectSameMesh(asset->mesh(), eager);
        EXPECT_TRUE(asset->meshMade());
    }
}

TEST_F(MeshAssetTest, ABadRecipeIsStillALoadError) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"meshes/t/NoSuchKind", "unknown generator \"blob\""},
        {"meshes/t/EmptyScatter", "scatter needs at least one part"},
        {"meshes/t/FlatTerrain", "terrain needs 1..1024 cells"},
        {"meshes/t/ShortRoad", "a road needs at least two path points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(Resources::loadAsset(c.name, why), nullptr);
        // Looks for the reason inside the message, so the text around it may change without
        // breaking the test.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST_F(MeshAssetTest, ADentInTheLateMeshStaysInItAndRebuildStartsOver) {
    MeshAsset* asset = load("meshes/t/Box");
    ASSERT_NE(asset, nullptr);
    Mesh& mesh = asset->mutableMesh();  // made by this first read
    ASSERT_FALSE(mesh.positions.empty());
    // A copy, not a reference: the next line writes to this very element.
    const Vec3 before = mesh.positions[0];
    mesh.positions[0] += Vec3(0, 0.5f, 0);
    // The arrays are written directly, so the mesh has to be told of the change by hand.
    mesh.markChanged();
    EXPECT_EQ(asset->mesh().positions[0], before + Vec3(0, 0.5f, 0));
    ASSERT_EQ(asset->rebuild(), "");
    // Read through the asset again, not through the reference taken before the rebuild.
    EXPECT_EQ(asset->mesh().positions[0], before);
}

TEST_F(MeshAssetTest, OnlyADrawnFrameMakesTheMeshesNoOneRead) {
    MeshAsset* forest = load("meshes/t/Forest");
    MeshAsset* box = load("meshes/t/Box");
    ASSERT_TRUE(forest && box);
    ASSERT_FALSE(forest->meshMade());
    ASSERT_FALSE(box->meshMade());
    World world;
    GameObject* cam = world.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 20, -60});
    cam->addComponent<Camera>();
    MaterialAsset paint;
    // The world owns the object and its renderer; the returned pointer is only for asking about
    // visibility later.
    auto addRenderer = [&](MeshAsset* mesh, const Vec3& at) {
        GameObject* o = world.createObject("Thing");
        o->transform().setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.reset(mesh);
        r->setMaterial(0, &paint);
        return r;
    };
    MeshRenderer* trees = addRenderer(forest, {0, 0, 0});
    // Called "read" because its bounds are asked for before the first frame, which stands for game
    // code reading the mesh. Nothing asks the trees for theirs.
    MeshRenderer* read = addRenderer(box, {0, 5, 0});
    RenderWorld& render = RenderWorld::of(world);

    // Nothing to draw on: the one the game reads is seen as ever, the other waits.
    EXPECT_FALSE(read->worldBounds().empty());
    // First frame, with no renderer attached: it must settle the box's visibility without making
    // the forest.
    render.render(world);
    EXPECT_TRUE(read->isVisible());
    EXPECT_FALSE(forest->meshMade());
    EXPECT_FALSE(trees->isVisible());

    std::string error;
    auto off = OffscreenRenderer::create(64, 48, RendererConfig{}, error);
    ASSERT_NE(off, nullptr) << error;
    render.attachRenderer(&off->renderer());
    render.render(world);
    // Detached straight after the frame, because the render world was given a bare pointer and
    // `off` is destroyed before `world` at the end of the test.
    render.attachRenderer(nullptr);
    EXPECT_TRUE(forest->meshMade());
    EXPECT_TRUE(trees->isVisible());
    ASSERT_FALSE(forest->mesh().indices.empty());
    // Every forest triangle went to the GPU with the box's: none were left
    // out because the mesh came late.
    EXPECT_GE(
        render.stats().triangles,
        static_cast<int64_t>((forest->mesh().indices.size() + box->mesh().indices.size()) / 3));
}

TEST_F(MeshAssetTest, LetGoArraysAreMadeAgainTheSameUnderTheSameIdAndRevision) {
    // The forest last: made again, it reads its parts, ground and road.
    for (const char* name : {"meshes/t/Box", "meshes/t/Rock", "meshes/t/Body", "meshes/t/Tree",
                             "meshes/t/Ground", "meshes/t/Road", "meshes/t/Forest"}) {
        SCOPED_TRACE(name);
        MeshAsset* asset = load(name);
        ASSERT_NE(asset, nullptr);
        // Must be a copy: a reference would point at the arrays that releaseArrays() is about to
        // drop.
        const Mesh made = asset->mesh();
        // Taken from the asset's own mesh, not from the copy, and before the release, to be
        // compared once the arrays are back.
        const uint64_t id = asset->mesh().id(), revision = asset->mesh().revision();
        ASSERT_TRUE(asset->releaseArrays());
        EXPECT_TRUE(asset->arraysReleased());
        EXPECT_TRUE(asset->meshMade()) << "not waiting for a first read";
        // Bounds and revision are asked of the asset itself. Going through mesh() would bring the
        // arrays back and spoil the check below.
        EXPECT_EQ(asset->bounds().min, made.bounds().min);
        EXPECT_EQ(asset->bounds().max, made.bounds().max);
        EXPECT_EQ(asset->revision(), revision);
        EXPECT_TRUE(asset->arraysReleased()) << "reading the bounds and revision makes nothing";
        EXPECT_FALSE(asset->releaseArrays()) << "already let go";

        // The mesh() call here makes the arrays again from the recipe.
        expectSameMesh(asset->mesh(), made);
        EXPECT_FALSE(asset->arraysReleased());
        EXPECT_EQ(asset->mesh().id(), id);
        EXPECT_EQ(asset->mesh().revision(), revision) << "a GPU copy of it stays good";
    }
}

// Goes through the three cases where releaseArrays() must refuse and change nothing: a mesh
// written to since it was made, one with no recipe behind it, and one not made yet.
TEST_F(MeshAssetTest, WrittenOrBuiltInCodeTheArraysStay) {
    MeshAsset* dented = load("meshes/t/Rock");
    ASSERT_NE(dented, nullptr);
    dented->mutableMesh().positions[0] += Vec3(0, 0.1f, 0);
    dented->mutableMesh().markChanged();
    EXPECT_FALSE(dented->releaseArrays()) << "a recipe would make it without the dent";
    EXPECT_FALSE(dented->mesh().positions.empty());

    // Constructed from a copy of the box's mesh, so this asset has arrays but an unset recipe.
    MeshAsset built(load("meshes/t/Box")->mesh());
    EXPECT_FALSE(built.releaseArrays()) << "no recipe to make it again";
    EXPECT_FALSE(built.mesh().positions.empty());

    MeshAsset* unread = load("meshes/t/Tree");
    ASSERT_NE(unread, nullptr);
    ASSERT_FALSE(unread->meshMade());
    EXPECT_FALSE(unread->releaseArrays()) << "not made yet";
    // Refusing must not make the mesh as a side effect.
    EXPECT_FALSE(unread->meshMade());
}

}  // namespace engine
