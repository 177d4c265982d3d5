#pragma once
// How a surface looks. Shared by many draws; per-draw changes go through a
// PropertyBlock instead so the material stays shared.

#include "engine/render/color.h"

#include <glm/vec2.hpp>

namespace engine {

class Texture;

enum class BlendMode {
    Opaque,
    Alpha,     ///< transparent pass, sorted back to front
    Additive,  ///< transparent pass, glows (headlights, flames)
};

struct Material {
    Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};  ///< multiplies vertex colour and texture
    bool useVertexColor = true;               ///< low-poly meshes carry their paint per vertex
    const Texture* texture = nullptr;         ///< not owned; nullptr samples white
    glm::vec2 textureOffset{0.0f};            ///< uv units, scrolled by props
    glm::vec2 textureScale{1.0f};             ///< uv units
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};   ///< added after lighting, rgb only
    bool unlit = false;  ///< no sun, lights, shadows (UI-like, sky-like things)
    bool fog = true;     ///< unlit far things like clouds may turn it off
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
    float specular = 0.0f;  ///< 0..1, a small sun highlight for paint and glass
};

}  // namespace engine
