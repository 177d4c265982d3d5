#pragma once
// Procedural low-poly shapes in the game's frame, centred on the origin
// unless said otherwise, normals facing out, one colour per shape part.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {

Mesh makeBox(const glm::vec3& size, const Color& color);
// A box with its edges and corners cut at `bevel` metres (a chamfer).
Mesh makeRoundedBox(const glm::vec3& size, float bevel, const Color& color);

struct WheelParams {
    float radius = 0.33f;    ///< m, tyre outer radius
    float width = 0.24f;     ///< m, along the axle (x)
    int segments = 14;       ///< around the tread, at least 3
    float rimRadius = 0.2f;  ///< m, the coloured disc on each side
    float rimInset = 0.03f;  ///< m, how far the rim sits inside the sidewall
    Color tyreColor = colorFromHex(0x2a2a2e);
    Color rimColor = colorFromHex(0xc8ccd2);
};
// A cylinder along x (a wheel's axle), tyre on the tread and sidewalls, the
// rim as a recessed disc on both sides.
Mesh makeWheel(const WheelParams& params);
// A plain closed cylinder along y, base at y = 0.
Mesh makeCylinder(float radius, float height, int segments, const Color& color);
// A cone along y, base at y = 0, tip at `height`.
Mesh makeCone(float radius, float height, int segments, const Color& color);

struct TreeParams {
    float height = 6.0f;  ///< m, ground to tip
    float radius = 1.6f;  ///< m, widest crown tier
    int tiers = 3;        ///< stacked crown cones
    int segments = 7;
    Color trunkColor = colorFromHex(0x6b4a2f);
    Color crownColor = colorFromHex(0x3f7f3a);
};
// A low-poly pine standing on the origin.
Mesh makeTree(const TreeParams& params);
// A faceted boulder of roughly `radius`, its shape from `seed`, resting on y = 0.
Mesh makeRock(float radius, uint32_t seed, const Color& color);

}  // namespace engine
