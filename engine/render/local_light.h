#pragma once
// A point or spot light (headlights, street lamps, brake glow). The renderer
// lights each draw with the eight that matter most to it.

#include "engine/render/color.h"

#include <glm/vec3.hpp>

namespace engine {

enum class LightType { Point, Spot };

struct LocalLight {
    LightType type = LightType::Point;
    glm::vec3 position{0.0f};               ///< m, world
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit, world; spots only
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;   ///< multiplier on colour
    float range = 10.0f;      ///< m, light reaches zero here
    float spotAngle = 30.0f;  ///< degrees, full cone angle
};

}  // namespace engine
