// The road index gives the distance every leg would give, below its limit,
// and the terrain built through it has the heights of the plain formula.

#include "engine/render/path_distance_index.h"
#include "engine/render/mesh_recipe.h"
#include "engine/render/terrain_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// A wobbly loop, like a circuit: long and short legs, tight and wide bends.
std::vector<Vec3> circuit() {
    std::vector<Vec3> p;
    for (int i = 0; i < 90; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 90.0f;
        const float r = 120.0f + 35.0f * std::sin(3.0f * a) + 10.0f * std::cos(7.0f * a);
        p.push_back({r * std::cos(a), 0.0f, 0.6f * r * std::sin(a) + 4.0f * i * 0.1f});
    }
    return p;
}

struct Case {
    const char* name;
    std::vector<Vec3> path;
    bool closed;
    float limit;
};

TEST(PathDistanceIndex, AgreesWithEveryLegBelowTheLimit) {
    const Case cases[] = {
        {"closed circuit", circuit(), true, 46.0f},
        {"open circuit", circuit(), false, 12.0f},
        {"one straight", {{0, 0, 0}, {0, 0, 300}}, false, 20.0f},
        {"repeated points", {{5, 0, 5}, {5, 0, 5}, {40, 0, 5}, {40, 0, 5}}, true, 8.0f},
        {"one point", {{3, 0, -2}}, false, 10.0f},
        {"tiny limit", circuit(), true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathDistanceIndex index(c.path, c.closed, c.limit);
        int near = 0;
        for (float z = -260.0f; z <= 260.0f; z += 1.7f)
            for (float x = -260.0f; x <= 260.0f; x += 1.3f) {
                const float every = distanceToPath(c.path, c.closed, x, z);
                const float indexed = index.distance(x, z);
                if (every < c.limit) {
                    ++near;
                    ASSERT_EQ(indexed, every) << x << ", " << z;
                } else {
                    ASSERT_GE(indexed, c.limit) << x << ", " << z;
                }
            }
        EXPECT_GT(near, 0) << "no point near the path: the case checks nothing";
    }
}

TEST(PathDistanceIndex, NoPathIsFarFromEverything) {
    const PathDistanceIndex index({}, true, 10.0f);
    EXPECT_GE(index.distance(0, 0), 10.0f);
}

// The terrain recipe builds its heights through the index: they are the
// heights the formula gives with the distance to every leg.
TEST(PathDistanceIndex, TerrainHeightsAreThoseOfEveryLeg) {
    for (float flatWidth : {30.0f, 4.0f, 0.5f}) {
        SCOPED_TRACE(flatWidth);
        MeshRecipe recipe;
        recipe.generator = "terrain";
        recipe.cells = {60, 50};
        recipe.cellSize = 6.0f;
        recipe.origin = {-180.0f, 0.0f, -150.0f};
        recipe.hillHeight = 20.0f;
        recipe.hillSize = 85.0f;
        recipe.swell = 1.6f;
        recipe.seed = 7;
        recipe.flatWidth = flatWidth;
        recipe.path = circuit();
        recipe.closed = true;
        Mesh mesh;
        Heightmap heights;
        ASSERT_EQ(recipe.build(mesh, heights), "");
        ASSERT_TRUE(heights.valid());
        int levelled = 0;
        for (int iz = 0; iz <= 50; ++iz)
            for (int ix = 0; ix <= 60; ++ix) {
                const float x = recipe.origin.x + ix * recipe.cellSize;
                const float z = recipe.origin.z + iz * recipe.cellSize;
                ASSERT_EQ(heights.at(ix, iz), recipe.terrainHeight(x, z)) << ix << ", " << iz;
                levelled += distanceToPath(recipe.path, true, x, z) < recipe.terrainLevelReach();
            }
        EXPECT_GT(levelled, 50) << "the road crosses too little of the grid to check";
    }
}

}  // namespace
}  // namespace engine
