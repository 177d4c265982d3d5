#pragma once
// Colours are linear RGBA floats in 0..1, stored as glm::vec4.

#include <glm/vec4.hpp>

#include <cstdint>

namespace engine {

using Color = glm::vec4;

// 0xRRGGBB, opaque. Handy for palettes written by hand.
constexpr Color colorFromHex(uint32_t rgb, float alpha = 1.0f) {
    return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, alpha);
}

}  // namespace engine
