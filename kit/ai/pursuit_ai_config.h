#pragma once
// Tuning of the chaser: how far it sees and how often it looks.

#include "engine/core/layers.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct PursuitAIConfig {
    /// Layers the sight ray hits: 0, 8, 10, 11, 12, 13, 15 and 17.
    engine::LayerMask ObstacleHitMask{179457};
    float HitPointHeight = 0.5f;              ///< m added to the sight ray's origin
    float VisibilityArea = 150;               ///< m, sight ray length
    float VisibilityAreaIgnoreObstacle = 30;  ///< m, noticed within this without a sight check
    float HitDellayTime = 5;                  ///< s between sight checks

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
