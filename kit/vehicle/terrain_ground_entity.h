#pragma once
// Surfaces of a painted terrain: one configuration per texture layer, looked
// up through the dominant layer of each paint-map cell, cached ahead of time.

#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/i_ground_entity.h"
#include "kit/vehicle/terrain_ground_config.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class TerrainCollider;
}

namespace Torvek {

class TerrainGroundEntity : public IGroundEntity {
public:
    GroundConfig DefaultConfig;  ///< layers without a configuration
    std::vector<TerrainGroundConfig> GroundConfigs;
    std::vector<uint8_t> DominateTextures;  ///< dominant layer per cell, index x × R + z
    float StepX = 0;                        ///< m, cell size along x
    float StepZ = 0;                        ///< m, cell size along z

    void onCreated() override;
    const GroundConfig* GetGroundConfig(const engine::Vec3& position) const override;
    /// Authoring: fills DominateTextures, StepX and StepZ from the terrain's paint map.
    void CacheDominantTextures();

    engine::TerrainCollider* Terrain() const;
    const engine::Vec3& TerrainPos() const { return terrainPos_; }

    void reflect(engine::Reflector& r) override;

private:
    std::unordered_map<uint8_t, const GroundConfig*> groundConfigsDictionary_;
    engine::Ref<engine::TerrainCollider> terrain_;
    engine::Vec3 terrainPos_{0, 0, 0};
    int columns_ = 0;     ///< paint-map cells along x
    int resolution_ = 0;  ///< paint-map cells along z, the row length of DominateTextures
};

}  // namespace Torvek
