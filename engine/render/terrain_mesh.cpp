/*
 * Samples a height function on a grid, answers height queries between the samples and builds the
 * grid into a coloured triangle mesh. Stored heights are offsets from origin.y, which at() adds
 * back for queries and mesh corners alike. heightAt and makeTerrain must split a cell along the
 * same diagonal, or things placed by height would float above or sink into the drawn ground.
 */
#include "engine/render/terrain_mesh.h"

#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

Heightmap Heightmap::fromFunction(int cellsX, int cellsZ, float cellSize, const glm::vec3& origin,
                                  const std::function<float(float x, float z)>& height) {
    Heightmap h;
    // At least one cell each way, so there are always four samples or more; 2 by 3 cells need 3 *
    // 4 = 12.
    h.cellsX = std::max(cellsX, 1);
    h.cellsZ = std::max(cellsZ, 1);
    h.cellSize = cellSize;
    h.origin = origin;
    h.heights.resize(static_cast<size_t>(h.cellsX + 1) * static_cast<size_t>(h.cellsZ + 1));
    for (int z = 0; z <= h.cellsZ; ++z) {
        for (int x = 0; x <= h.cellsX; ++x) {
            const float wx = origin.x + static_cast<float>(x) * cellSize;
            const float wz = origin.z + static_cast<float>(z) * cellSize;
            h.heights[static_cast<size_t>(z) * (h.cellsX + 1) + x] = height ? height(wx, wz) : 0.0f;
        }
    }
    return h;
}

bool Heightmap::valid() const {
    return cellsX > 0 && cellsZ > 0 && cellSize > 0.0f &&
           heights.size() == static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1);
}

float Heightmap::at(int ix, int iz) const {
    if (!valid()) return origin.y;
    ix = std::clamp(ix, 0, cellsX);
    iz = std::clamp(iz, 0, cellsZ);
    return origin.y + heights[static_cast<size_t>(iz) * (cellsX + 1) + ix];
}

float Heightmap::heightAt(float x, float z) const {
    if (!valid()) return origin.y;
    const float fx = std::clamp((x - origin.x) / cellSize, 0.0f, static_cast<float>(cellsX));
    const float fz = std::clamp((z - origin.z) / cellSize, 0.0f, static_cast<float>(cellsZ));
    // On the far edge fx equals cellsX; staying in the last cell keeps ix + 1 on the grid. With 4
    // cells, fx = 4 gives ix = 3 and u = 1.
    const int ix = std::min(static_cast<int>(fx), cellsX - 1);
    const int iz = std::min(static_cast<int>(fz), cellsZ - 1);
    const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
    const float h00 = at(ix, iz), h10 = at(ix + 1, iz), h01 = at(ix, iz + 1),
                h11 = at(ix + 1, iz + 1);
    // Cells split along the (0,0)-(1,1) diagonal, as in makeTerrain.
    if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
    // On the diagonal, where u = v, both formulas come to h00 + (h11 - h00) * u, so the surface
    // has no step there.
    return h00 + (h11 - h01) * u + (h01 - h00) * v;
}

Mesh makeTerrain(const Heightmap& hm, const TerrainParams& params) {
    Mesh mesh;
    if (!hm.valid()) return mesh;
    mesh.positions.reserve(static_cast<size_t>(hm.cellsX) * hm.cellsZ * 6);
    MeshBuilder b(mesh);
    auto corner = [&](int ix, int iz) {
        return glm::vec3(hm.origin.x + static_cast<float>(ix) * hm.cellSize, hm.at(ix, iz),
                         hm.origin.z + static_cast<float>(iz) * hm.cellSize);
    };
    auto paint = [&](const glm::vec3& a, const glm::vec3& bb, const glm::vec3& c) {
        if (!params.layerWeights) return params.layerColors[0];
        const glm::vec3 centre = (a + bb + c) / 3.0f;
        glm::vec3 n = glm::cross(bb - a, c - a);
        n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        // On level ground the corner order used below makes the cross product point down, so it is
        // turned up before layerWeights sees it.
        if (n.y < 0.0f) n = -n;
        glm::vec4 w = glm::max(params.layerWeights(centre, n), glm::vec4(0.0f));
        const float sum = w.x + w.y + w.z + w.w;
        // Guards the division when no layer has a positive weight. Weights (3, 1, 0, 0) sum to 4
        // and become 0.75 and 0.25.
        if (sum <= 0.0f) return params.layerColors[0];
        w /= sum;
        return toColor(toVec4(params.layerColors[0]) * w.x + toVec4(params.layerColors[1]) * w.y +
                       toVec4(params.layerColors[2]) * w.z + toVec4(params.layerColors[3]) * w.w);
    };
    // Hashes the cell and triangle number, so the same grid gets the same shades at each build.
    // With shadeJitter 0.06 the factor runs from 0.94 to 1.06.
    auto jitter = [&](int ix, int iz, int k, const Color& c) {
        uint32_t h = static_cast<uint32_t>(ix) * 73856093u ^ static_cast<uint32_t>(iz) * 19349663u ^
                     static_cast<uint32_t>(k) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        const float f =
            1.0f + params.shadeJitter * (static_cast<float>(h & 0xffff) / 65535.0f * 2.0f - 1.0f);
        return scaledRgb(c, f);
    };
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (int iz = 0; iz < hm.cellsZ; ++iz) {
        for (int ix = 0; ix < hm.cellsX; ++ix) {
            const glm::vec3 p00 = corner(ix, iz), p10 = corner(ix + 1, iz),
                            p01 = corner(ix, iz + 1), p11 = corner(ix + 1, iz + 1);
            b.triangle(p00, p10, p11, up, jitter(ix, iz, 0, paint(p00, p10, p11)));
            b.triangle(p00, p11, p01, up, jitter(ix, iz, 1, paint(p00, p11, p01)));
        }
    }
    b.finish();
    return mesh;
}

}  // namespace engine
