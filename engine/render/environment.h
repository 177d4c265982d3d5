#pragma once
// The world's light and air for a frame: sun, ambient, fog and sky.

#include "engine/render/color.h"

#include <glm/vec3.hpp>

namespace engine {

struct SunLight {
    glm::vec3 direction{-0.4f, -0.8f,
                        0.45f};  ///< the way the light travels, world (normalised on use)
    Color color{1.0f, 0.95f, 0.85f, 1.0f};
    float intensity = 0.95f;
    Color ambientSky{0.46f, 0.54f, 0.68f, 1.0f};    ///< ambient on faces turned up
    Color ambientGround{0.3f, 0.27f, 0.24f, 1.0f};  ///< ambient on faces turned down
    bool shadows = true;
    float shadowStrength = 0.75f;  ///< 0 no darkening, 1 only ambient in shadow
};

struct Fog {
    bool enabled = true;
    Color color{0.74f, 0.84f, 0.93f, 1.0f};
    float start = 60.0f;  ///< m from the camera
    float end = 320.0f;   ///< m, fully fogged
};

struct SkyGradient {
    Color top{0.28f, 0.5f, 0.86f, 1.0f};
    Color horizon{0.78f, 0.88f, 0.96f, 1.0f};
    Color bottom{0.55f, 0.6f, 0.62f, 1.0f};
    float sunDiscSize = 0.9995f;  ///< cosine of the disc's angular radius; 1 hides it
};

struct Environment {
    /// Below this sun intensity a scene reads as dusk or night.
    static constexpr float kDarkSunIntensity = 0.35f;

    SunLight sun;
    Fog fog;
    SkyGradient sky;
    bool night = false;  ///< dark whatever the sun: cars drive with their headlights on

    /// Dusk or night: the level says so, or the sun is too weak to see by.
    bool isDark() const { return night || sun.intensity < kDarkSunIntensity; }
};

}  // namespace engine
