#pragma once
// Named quality presets a player picks in the settings; the platform layer
// stores the index in the prefs and hands it to the renderer.

#include <span>
#include <string_view>

namespace engine {

struct QualityLevel {
    std::string_view name;
    float resolutionScale = 1.0f;  ///< 3D scene size / window size; UI stays at full size
    bool shadows = true;
    int shadowMapSize = 2048;     ///< texels per side
    int msaaSamples = 4;          ///< 1 turns multisampling off
    float particleBudget = 1.0f;  ///< multiplier on emitters' particle counts
    int maxLocalLights = 8;       ///< per draw, at most 8
};

// Low, Medium, High, Ultra, in that order.
std::span<const QualityLevel> qualityLevels();
// Clamped to the valid range.
const QualityLevel& qualityLevel(int index);
// -1 when no preset has that name.
int qualityIndex(std::string_view name);
constexpr int kDefaultQualityIndex = 2;

}  // namespace engine
