// Tyres read the first surface under them. Wherever a car can drive on the
// road, the road's collision strip must lie above the ground's heightfield,
// or the tyres meet grass through the tarmac on crests and in bends.

#include "engine/render/mesh_asset.h"
#include "engine/render/terrain_mesh.h"

#include "level_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {
namespace {

constexpr float kClearance = 0.01f;  ///< m the strip keeps over the ground at least
constexpr int kAcross = 5;           ///< samples across the strip
constexpr float kAlongStep = 2.0f;   ///< m at most between samples along it

glm::vec3 vertex(const Json& vertices, int i) {
    const Json& v = vertices[static_cast<size_t>(i)];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

TEST(LevelRoadSurface, EveryLevelsRoadStripLiesAboveTheGround) {
    useShippedContent();
    int checked = 0;
    for (const std::filesystem::path& path : levelScenePaths()) {
        SCOPED_TRACE(path.filename().string());
        Json scene;
        std::string error;
        ASSERT_TRUE(content::readJsonFile(path, scene, error)) << error;
        const Json* strip = sceneObject(scene, "RoadSurface");
        const std::string terrainMesh = terrainMeshName(scene);
        ASSERT_NE(strip, nullptr);
        ASSERT_FALSE(terrainMesh.empty());
        const auto* asset =
            dynamic_cast<const MeshAsset*>(Resources::loadAsset(terrainMesh, error));
        ASSERT_NE(asset, nullptr) << error;
        const Heightmap& ground = asset->heightmap();
        ASSERT_TRUE(ground.valid());
        const Json& collider = (*strip)["components"][0];
        const Json& vertices = collider["vertices"];
        const int pairs = static_cast<int>(vertices.size()) / 2;
        ASSERT_GE(pairs, 2);
        int below = 0;
        float worst = 0.0f;
        glm::vec3 first{0.0f};
        // The strip is pairs of vertices, left and right, split along b-c.
        for (int i = 0; i + 1 < pairs; ++i) {
            const glm::vec3 a = vertex(vertices, 2 * i), b = vertex(vertices, 2 * i + 1);
            const glm::vec3 c = vertex(vertices, 2 * i + 2), d = vertex(vertices, 2 * i + 3);
            const float length = glm::length((c + d - a - b) * 0.5f);
            const int steps = std::max(1, static_cast<int>(std::ceil(length / kAlongStep)));
            for (int s = 0; s < steps; ++s)
                for (int k = 0; k < kAcross; ++k) {
                    const float t = static_cast<float>(s) / steps;
                    const float u = static_cast<float>(k) / (kAcross - 1);
                    const glm::vec3 p = t + u <= 1.0f
                                            ? a + t * (c - a) + u * (b - a)
                                            : d + (1.0f - t) * (b - d) + (1.0f - u) * (c - d);
                    const float gap = p.y - ground.heightAt(p.x, p.z);
                    if (gap >= kClearance) continue;
                    if (below++ == 0) first = p;
                    worst = std::min(worst, gap);
                }
        }
        EXPECT_EQ(below, 0) << "the ground comes up through the road at " << below
                            << " points, first at x " << first.x << ", z " << first.z
                            << "; at worst " << -worst << " m above the strip";
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no level scene found";
}

}  // namespace
}  // namespace engine
