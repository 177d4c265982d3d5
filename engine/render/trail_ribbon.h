#pragma once
// A ribbon along a polyline (tyre smoke streaks, light trails, skid marks),
// fading with each point's age. One draw call per ribbon; the renderer
// copies the points at submit time.

#include "engine/render/color.h"
#include "engine/render/material.h"

#include <glm/vec3.hpp>

#include <span>

namespace engine {

class Texture;

struct TrailPoint {
    glm::vec3 position{0.0f};  ///< m, world
    float width = 0.3f;        ///< m
    float age = 0.0f;          ///< s since the point was laid
};

struct TrailRibbon {
    std::span<const TrailPoint> points;        ///< oldest first or newest first, either works
    float lifetime = 1.0f;                     ///< s; a point this old is invisible
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};  ///< at age 0
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};    ///< at age = lifetime
    bool faceCamera = true;  ///< false lays the ribbon flat, across `normal` (skid marks)
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    BlendMode blend = BlendMode::Alpha;
    const Texture* texture = nullptr;
    bool softEdges = true;
    bool fog = true;
};

}  // namespace engine
