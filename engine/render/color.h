#pragma once
// Colours are linear RGBA floats in 0..1. The renderer uses the engine's one
// colour type (engine/core/math.h), so materials and lights load from
// content files as they are; the maths on them is done on glm vectors.

#include "engine/core/math.h"

#include <glm/vec4.hpp>

#include <cstdint>

namespace engine {

// 0xRRGGBB, opaque. Handy for palettes written by hand.
constexpr Color colorFromHex(uint32_t rgb, float alpha = 1.0f) {
    return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, alpha);
}

constexpr glm::vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
constexpr Color toColor(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}
constexpr glm::vec3 rgbOf(const Color& c) {
    return {c.r, c.g, c.b};
}
// The colour with its rgb scaled and alpha kept.
constexpr Color scaledRgb(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace engine
