// The level tool repeats the terrain generator's formula to write the
// heightfield the tyres roll on: in every level the collider's heights must
// be the ground that is drawn, or cars float over hollows and sink into
// crests.

#include "engine/render/mesh.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/terrain_mesh.h"

#include "level_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace engine {
namespace {

TEST(LevelTerrain, EveryLevelsColliderIsTheDrawnGround) {
    useShippedContent();
    int checked = 0;
    for (const std::filesystem::path& path : levelScenePaths()) {
        SCOPED_TRACE(path.filename().string());
        Json scene;
        std::string error;
        ASSERT_TRUE(content::readJsonFile(path, scene, error)) << error;
        const Json* ground = sceneObject(scene, "Ground");
        const std::string terrainMesh = terrainMeshName(scene);
        ASSERT_NE(ground, nullptr);
        ASSERT_FALSE(terrainMesh.empty());
        const Json& collider = (*ground)["components"][0];
        const auto* asset =
            dynamic_cast<const MeshAsset*>(Resources::loadAsset(terrainMesh, error));
        ASSERT_NE(asset, nullptr) << error;
        const Heightmap& drawn = asset->heightmap();
        ASSERT_TRUE(drawn.valid());
        const int samplesX = collider["samplesX"].get<int>();
        const int samplesZ = collider["samplesZ"].get<int>();
        ASSERT_EQ(samplesX, drawn.cellsX + 1);
        ASSERT_EQ(samplesZ, drawn.cellsZ + 1);
        EXPECT_FLOAT_EQ((*ground)["position"][0].get<float>(), drawn.origin.x);
        EXPECT_FLOAT_EQ((*ground)["position"][2].get<float>(), drawn.origin.z);
        const Json& heights = collider["heights"];
        ASSERT_EQ(heights.size(), static_cast<size_t>(samplesX) * samplesZ);
        float worst = 0.0f;
        for (int iz = 0; iz < samplesZ; ++iz)
            for (int ix = 0; ix < samplesX; ++ix) {
                const float h = heights[static_cast<size_t>(iz) * samplesX + ix].get<float>();
                worst = std::max(worst, std::abs(h - drawn.at(ix, iz)));
            }
        // Millimetres of rounding in the file, a little float drift.
        EXPECT_LT(worst, 0.02f) << "the collider leaves the drawn ground by " << worst << " m";
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no level scene found";
}

}  // namespace
}  // namespace engine
