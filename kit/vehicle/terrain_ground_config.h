#pragma once
// Which surface a terrain texture layer stands for.

#include "kit/vehicle/ground_config.h"

#include <cstdint>

namespace Torvek {

struct TerrainGroundConfig {
    std::string Caption;
    uint8_t TextureIndex = 0;  ///< the terrain's texture layer
    Torvek::GroundConfig GroundConfig;

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
