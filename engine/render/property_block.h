#pragma once
// Per-draw overrides of a shared material (a brake light's glow, a car's
// paint) without copying the material.

#include "engine/render/color.h"

namespace engine {

struct PropertyBlock {
    bool overrideEmission = false;
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};  ///< replaces Material::emission
    bool overrideColor = false;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< replaces Material::baseColor

    void setEmission(const Color& c) {
        overrideEmission = true;
        emission = c;
    }
    void setColor(const Color& c) {
        overrideColor = true;
        color = c;
    }
};

}  // namespace engine
