#pragma once
// One screen-space rectangle of the UI, in output pixels with (0, 0) at the
// top left. Quads are drawn in submission order over the 3D frame;
// consecutive quads with the same texture share one draw call.

#include "engine/render/color.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Texture;

struct UiQuad {
    glm::vec2 position{0.0f};              ///< px, top-left corner
    glm::vec2 size{0.0f};                  ///< px
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  ///< u0, v0, u1, v1 in the texture (an atlas cell)
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    const Texture* texture = nullptr;  ///< nullptr is white
};

}  // namespace engine
