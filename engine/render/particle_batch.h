#pragma once
// The live particles of one emitter, drawn as camera-facing quads in a
// single draw call. The renderer copies them at submit time.

#include "engine/render/color.h"
#include "engine/render/material.h"

#include <glm/vec3.hpp>

#include <span>

namespace engine {

class Texture;

struct Particle {
    glm::vec3 position{0.0f};  ///< m, world
    float size = 1.0f;         ///< m, quad edge
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;  ///< rad, about the view direction
};

struct ParticleBatch {
    std::span<const Particle> particles;
    BlendMode blend = BlendMode::Alpha;  ///< Opaque is drawn as Alpha
    const Texture* texture = nullptr;    ///< nullptr draws a soft round puff
    bool fog = true;
};

}  // namespace engine
