/*
 * Answers which surface lies under a world point on a painted terrain. CacheDominantTextures boils
 * the paint map down to one layer number per cell, and reflect carries that table and the cell
 * sizes along with the authored configurations. onCreated then indexes the configurations by layer
 * and records the terrain's position and cell counts, which GetGroundConfig needs to turn a point
 * into a cell, then a layer, then a configuration.
 */
#include "kit/vehicle/terrain_ground_entity.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/terrain_collider.h"

namespace Torvek {

engine::TerrainCollider* TerrainGroundEntity::Terrain() const {
    return terrain_.get();
}

void TerrainGroundEntity::onCreated() {
    groundConfigsDictionary_.clear();
    for (const TerrainGroundConfig& entry : GroundConfigs) {
        // The first entry for a layer wins; later duplicates are logged and skipped.
        if (groundConfigsDictionary_.count(entry.TextureIndex)) {
            engine::Log::error(
                "[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the "
                "dictionary",
                int(entry.TextureIndex));
            continue;
        }
        // Points into the GroundConfigs vector, so adding or removing entries after this leaves
        // dangling pointers until onCreated runs again.
        groundConfigsDictionary_.emplace(entry.TextureIndex, &entry.GroundConfig);
    }
    terrain_.reset(gameObject().getComponent<engine::TerrainCollider>());
    terrainPos_ = transform().position();
    columns_ = terrain_ ? terrain_->alphamapWidth() : 0;
    resolution_ = terrain_ ? terrain_->alphamapDepth() : 0;
}

const GroundConfig* TerrainGroundEntity::GetGroundConfig(const engine::Vec3& position) const {
    // Zero steps mean the paint map was never cached; this also keeps the divisions below from
    // dividing by zero.
    if (StepX == 0 || StepZ == 0) return &DefaultConfig;
    const float fx = (position.x - terrainPos_.x) / StepX;
    const float fz = (position.z - terrainPos_.z) / StepZ;
    // A point far off the map (or a NaN) must not overflow the int cast.
    const float limit = 2.0e9f;
    // Written as a negated "inside" test because every comparison with NaN is false, so NaN lands
    // here too. The limit stays below the int maximum of 2147483647.
    if (!(fx > -limit && fx < limit && fz > -limit && fz < limit)) return &DefaultConfig;
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    // Each coordinate is checked on its own: a point past the far z edge
    // would otherwise read a cell of the next column.
    if (ix < 0 || iz < 0 || ix >= columns_ || iz >= resolution_) return &DefaultConfig;
    // Cells run along z first: with 512 cells along z, ix 3 and iz 10 give 10 + 512 × 3 = 1546.
    // CacheDominantTextures must write in the same order.
    const size_t index = static_cast<size_t>(iz) + static_cast<size_t>(resolution_) * ix;
    // The table may have been cached from a map of another size than the present terrain's.
    if (index >= DominateTextures.size()) return &DefaultConfig;
    auto it = groundConfigsDictionary_.find(DominateTextures[static_cast<size_t>(index)]);
    return it != groundConfigsDictionary_.end() ? it->second : &DefaultConfig;
}

void TerrainGroundEntity::CacheDominantTextures() {
    // Falls back to the object's own collider, since terrain_ is set only by onCreated.
    engine::TerrainCollider* terrain =
        terrain_ ? terrain_.get() : gameObject().getComponent<engine::TerrainCollider>();
    if (!terrain || terrain->alphamapWidth() <= 0) return;
    // Square maps are the usual case; a map with a different cell count
    // along z keeps its own row length.
    const int R = terrain->alphamapWidth();
    const int Rz = terrain->alphamapDepth();
    const int L = terrain->alphamapLayers();
    StepX = terrain->size().x / R;
    StepZ = terrain->size().z / Rz;
    DominateTextures.assign(static_cast<size_t>(R) * Rz, 0);
    for (int x = 0; x < R; ++x) {
        for (int y = 0; y < Rz; ++y) {
            const float* weights = terrain->alphamapWeights(x, y);
            float best = 0;
            int bestIndex = 0;
            for (int l = 0; weights && l < L; ++l)
                if (weights[l] > best) {
                    // The comparison is strict, so the lowest layer wins a tie: weights 0.2, 0.4,
                    // 0.4 give layer 1. Without weights, or with all of them zero, the cell gets
                    // layer 0.
                    best = weights[l];
                    bestIndex = l;
                }
            // Stored in one byte, so layer numbers have to stay within 0..255.
            DominateTextures[static_cast<size_t>(x) * Rz + y] = static_cast<uint8_t>(bestIndex);
        }
    }
    engine::Log::info("Dominant textures cached");
}

void TerrainGroundEntity::reflect(engine::Reflector& r) {
    r("DefaultConfig", DefaultConfig);
    r("GroundConfigs", GroundConfigs);
    r("DominateTextures", DominateTextures);
    r("StepX", StepX);
    r("StepZ", StepZ);
}

}  // namespace Torvek
