#pragma once
// Ground from a heightmap: a grid of flat-shaded triangles, each painted by
// blending up to four layer colours (grass, sand, mud, rock) with weights a
// function gives for its place, height and slope.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <vector>

namespace engine {

struct Heightmap {
    int cellsX = 0;              ///< cells along x; samples are cellsX + 1
    int cellsZ = 0;              ///< cells along z
    float cellSize = 1.0f;       ///< m
    glm::vec3 origin{0.0f};      ///< m, world position of sample (0, 0)
    std::vector<float> heights;  ///< m, (cellsX + 1) × (cellsZ + 1), x fastest

    // Samples a height function on the grid.
    static Heightmap fromFunction(int cellsX, int cellsZ, float cellSize, const glm::vec3& origin,
                                  const std::function<float(float x, float z)>& height);
    float at(int ix, int iz) const;  ///< clamped to the grid
    // m, world; follows the same two triangles per cell as the mesh.
    float heightAt(float x, float z) const;
    bool valid() const;
};

struct TerrainParams {
    std::array<Color, 4> layerColors{colorFromHex(0x5f9a44), colorFromHex(0xc2ab78),
                                     colorFromHex(0x7a5a3c), colorFromHex(0x8a8a86)};
    // Layer weights at a triangle's centre (any scale; they are normalised).
    // Empty paints every triangle with layer 0.
    float shadeJitter = 0.06f;  ///< 0..1, hashed per-triangle brightness change for a faceted look
    std::function<glm::vec4(const glm::vec3& position, const glm::vec3& normal)> layerWeights;
};

// An invalid heightmap gives an empty mesh.
Mesh makeTerrain(const Heightmap& heightmap, const TerrainParams& params);

}  // namespace engine
