#pragma once
// One mesh part to draw this frame. The pointers are not owned and must
// stay valid until Renderer::endFrame returns.

#include <glm/mat4x4.hpp>

#include <cstdint>

namespace engine {

class Mesh;
struct Material;
struct PropertyBlock;

struct DrawCommand {
    const Mesh* mesh = nullptr;
    uint32_t submesh = 0;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};                      ///< local to world, game frame
    const PropertyBlock* properties = nullptr;  ///< optional per-draw overrides
    uint32_t layer = 0;                         ///< 0..31, matched against the camera's mask
    bool castShadows = true;
    bool receiveShadows = true;
};

}  // namespace engine
