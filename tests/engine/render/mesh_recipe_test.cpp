// Terrain and scatter recipes. A terrain over a road that climbs: the ground along the road has the
// road's height, away from it settles smoothly, and the built heightmap is
// what terrainHeight gives point by point.

#include "engine/render/mesh_recipe.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/path_distance_index.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/terrain_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// A zig-zag up a slope: three 200 m legs joined by hairpins, 0 m to 60 m.
std::vector<Vec3> serpentine() {
    std::vector<Vec3> p;
    const float legs[][2] = {{0, 0}, {200, 0}, {200, 70}, {0, 70}, {0, 140}, {200, 140}};
    const int n = 6;
    float s = 0.0f, total = 0.0f;
    for (int i = 1; i < n; ++i)
        total += std::hypot(legs[i][0] - legs[i - 1][0], legs[i][1] - legs[i - 1][1]);
    for (int i = 1; i < n; ++i) {
        const float len = std::hypot(legs[i][0] - legs[i - 1][0], legs[i][1] - legs[i - 1][1]);
        for (float t = 0.0f; t < len; t += 4.0f) {
            const float x = legs[i - 1][0] + (legs[i][0] - legs[i - 1][0]) * t / len;
            const float z = legs[i - 1][1] + (legs[i][1] - legs[i - 1][1]) * t / len;
            p.push_back({x, 60.0f * (s + t) / total, z});
        }
        s += len;
    }
    p.push_back({legs[n - 1][0], 60.0f, legs[n - 1][1]});
    return p;
}

MeshRecipe climbingTerrain() {
    MeshRecipe r;
    r.generator = "terrain";
    r.cells = {60, 50};
    r.cellSize = 6.0f;
    r.origin = {-80.0f, 0.0f, -80.0f};
    r.hillHeight = 0.0f;
    r.swell = 0.0f;
    r.flatWidth = 20.0f;
    r.path = serpentine();
    r.pathHeights = true;
    return r;
}

TEST(MeshRecipeClimb, TheIndexGivesTheHeightAtTheNearestPoint) {
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 10, 100}, {100, 30, 100}};
    const PathDistanceIndex index(path, false, 30.0f);
    const struct {
        float x, z, distance, height;
    } cases[] = {{5, 50, 5, 5}, {-3, 0, 3, 0}, {50, 104, 4, 20}, {100, 120, 20, 30}};
    for (const auto& c : cases) {
        float h = -1.0f;
        EXPECT_NEAR(index.distance(c.x, c.z, h), c.distance, 1e-4f) << c.x << ", " << c.z;
        EXPECT_NEAR(h, c.height, 1e-4f) << c.x << ", " << c.z;
    }
}

TEST(MeshRecipeClimb, TheGroundFollowsTheRoadUpTheSlope) {
    const MeshRecipe r = climbingTerrain();
    Mesh mesh;
    Heightmap heights;
    ASSERT_EQ(r.build(mesh, heights), "");
    ASSERT_TRUE(heights.valid());
    // On the road, and across it as far as the level ground reaches, the
    // ground is at the road's height.
    for (const Vec3& p : r.path) {
        if (p.x < 20 || p.x > 180) continue;  // the hairpins' ends meet other legs
        EXPECT_NEAR(heights.heightAt(p.x, p.z), p.y, 0.3f) << p.x << ", " << p.z;
        EXPECT_NEAR(heights.heightAt(p.x, p.z + 8.0f), p.y, 0.4f) << p.x << ", " << p.z;
    }
    // The built grid is the formula, sample by sample.
    for (int iz = 0; iz <= 50; iz += 3)
        for (int ix = 0; ix <= 60; ix += 3) {
            const float x = r.origin.x + ix * r.cellSize, z = r.origin.z + iz * r.cellSize;
            ASSERT_EQ(heights.at(ix, iz), r.terrainHeight(x, z)) << ix << ", " << iz;
        }
    // Away from the road it stays between the road's lowest and highest
    // point and has no step higher than the steepest slope allows.
    float steepest = 0.0f;
    for (int iz = 0; iz <= 50; ++iz)
        for (int ix = 0; ix <= 60; ++ix) {
            const float h = heights.at(ix, iz);
            EXPECT_GE(h, -0.01f);
            EXPECT_LE(h, 60.01f);
            if (ix > 0) steepest = std::max(steepest, std::abs(h - heights.at(ix - 1, iz)));
            if (iz > 0) steepest = std::max(steepest, std::abs(h - heights.at(ix, iz - 1)));
        }
    EXPECT_LT(steepest, 12.0f) << "a cliff between two samples 6 m apart";
    EXPECT_GT(heights.heightAt(100, 140) - heights.heightAt(100, 0), 40.0f) << "no climb";
}

TEST(MeshRecipeClimb, WithoutTheFlagThePathsHeightsAreIgnored) {
    MeshRecipe r = climbingTerrain();
    r.pathHeights = false;
    Mesh mesh;
    Heightmap heights;
    ASSERT_EQ(r.build(mesh, heights), "");
    EXPECT_NEAR(heights.heightAt(100, 140), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Scatter in a band: copies no nearer than the clearance and no farther
// than `within` from the avoided road, as canyon walls or a roadside wood.
TEST(MeshRecipeScatter, WithinKeepsTheCopiesInABandAlongTheRoad) {
    MeshAsset part(makeBox({0.2f, 0.2f, 0.2f}, Color::white()));
    MeshAsset road;
    road.recipe.path = {{0, 0, -200}, {0, 0, 0}, {150, 0, 150}};
    for (float within : {0.0f, 30.0f}) {
        SCOPED_TRACE(within);
        MeshRecipe r;
        r.generator = "scatter";
        r.parts = {Ref<MeshAsset>(&part)};
        r.count = 300;
        r.areaMin = {-200, -250};
        r.areaMax = {250, 250};
        r.avoid = Ref<MeshAsset>(&road);
        r.clearance = 10.0f;
        r.within = within;
        r.scaleMin = r.scaleMax = 1.0f;
        Mesh mesh;
        Heightmap none;
        ASSERT_EQ(r.build(mesh, none), "");
        ASSERT_FALSE(mesh.positions.empty());
        float nearest = 1e9f, farthest = 0.0f;
        for (const glm::vec3& p : mesh.positions) {
            const float d = distanceToPath(road.recipe.path, false, p.x, p.z);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        EXPECT_GT(nearest, 9.8f);
        if (within > 0.0f) {
            EXPECT_LT(farthest, within + 0.2f);
        } else {
            EXPECT_GT(farthest, 60.0f) << "without a band the copies spread over the area";
        }
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Nothing grows under the sea: no copy where the ground lies below `above`.
TEST(MeshRecipeScatter, AboveKeepsTheCopiesOffLowGround) {
    MeshAsset part(makeBox({0.2f, 0.2f, 0.2f}, Color::white()));
    MeshAsset ground;
    ground.recipe.generator = "terrain";
    ground.recipe.cells = {40, 40};
    ground.recipe.cellSize = 5.0f;
    ground.recipe.origin = {-100.0f, 0.0f, -100.0f};
    ground.recipe.path = {{0, 0, -100}, {0, 0, 100}};
    ground.recipe.hillHeight = 0.0f;
    ground.recipe.swell = 0.0f;
    ground.recipe.shoreSide = -1;  // the ground falls away west of the road
    ground.recipe.shoreDistance = 10.0f;
    ground.recipe.shoreWidth = 10.0f;
    ground.recipe.shoreDepth = 5.0f;
    ASSERT_EQ(ground.rebuild(), "");
    MeshRecipe r;
    r.generator = "scatter";
    r.parts = {Ref<MeshAsset>(&part)};
    r.count = 200;
    r.areaMin = {-95, -95};
    r.areaMax = {95, 95};
    r.ground = Ref<MeshAsset>(&ground);
    r.clearance = 0.0f;
    r.above = -1.0f;
    r.scaleMin = r.scaleMax = 1.0f;
    Mesh mesh;
    Heightmap none;
    ASSERT_EQ(r.build(mesh, none), "");
    ASSERT_FALSE(mesh.positions.empty());
    for (const glm::vec3& p : mesh.positions) ASSERT_GT(p.x, -21.0f) << "a copy under the water";
    EXPECT_LT(ground.heightmap().heightAt(-60, 0), -4.9f) << "the shore did not fall";
    EXPECT_NEAR(ground.heightmap().heightAt(60, 0), 0.0f, 1e-3f) << "the land side fell too";
}

}  // namespace
}  // namespace engine
