/*
 * Keeps the quality presets in one constant table and looks them up by position or by name.
 */
#include "engine/render/quality_level.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Low fits old phones: no shadows, fewer pixels and particles.
constexpr std::array<QualityLevel, 4> kLevels{{
    {"Low", 0.6f, false, 512, 1, 0.35f, 2},
    {"Medium", 0.8f, true, 1024, 2, 0.6f, 4},
    {"High", 1.0f, true, 2048, 4, 1.0f, 8},
    {"Ultra", 1.0f, true, 4096, 8, 1.5f, 8},
}};

}  // namespace

std::span<const QualityLevel> qualityLevels() {
    return kLevels;
}

const QualityLevel& qualityLevel(int index) {
    // Index 9 gives Ultra and -1 gives Low, so a failed name lookup passed on here selects Low.
    return kLevels[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(kLevels.size()) - 1))];
}

// The match is exact, so "high" does not find "High".
int qualityIndex(std::string_view name) {
    for (size_t i = 0; i < kLevels.size(); ++i) {
        if (kLevels[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine
