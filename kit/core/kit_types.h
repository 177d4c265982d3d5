#pragma once
// Small value types and the speed-conversion constants of the kit.

#include "engine/core/layers.h"

#include <string>

namespace engine {
class Reflector;
}

namespace Torvek {

/// A collision-layer number 0..31, authored as a layer pick.
using Layer = engine::Layer;

/// A scene named for the scene loader.
struct SceneField {
    std::string SceneName;
    operator const std::string&() const { return SceneName; }
    void reflect(engine::Reflector& r);
};

/// Display speed from metres per second.
struct C {
    static constexpr float KPHMult = 3.6f;
    static constexpr float MPHMult = 2.2369363f;  ///< 1 / 0.44704
};

}  // namespace Torvek
