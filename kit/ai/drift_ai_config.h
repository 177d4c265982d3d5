#pragma once
// Tuning of the drift driver's single look-ahead ray.

#include "engine/core/layers.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct DriftAIConfig {
    float ObstacleHitDistance = 15;          ///< m, ray length; scale of the following distance
    float HitPointHeight = 0.5f;             ///< m, ray origin above the car's origin
    engine::LayerMask ObstacleHitMask{256};  ///< layers the ray hits; layer 8 only
    float HitDellayTime = 0.5f;              ///< s between ray updates

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
