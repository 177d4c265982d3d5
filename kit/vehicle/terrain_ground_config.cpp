/*
 * Exposes one layer entry to the reflector, its nested GroundConfig included.
 */
#include "kit/vehicle/terrain_ground_config.h"

namespace Torvek {

void TerrainGroundConfig::reflect(engine::Reflector& r) {
    r("Caption", Caption);
    r("TextureIndex", TextureIndex);
    r("GroundConfig", GroundConfig);
}

}  // namespace Torvek
