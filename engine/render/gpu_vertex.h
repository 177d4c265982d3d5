#pragma once
// How a mesh's vertices and indices are laid out for the GPU. A level is
// mostly static geometry, and a software GL driver keeps every buffer in
// RAM too, so the layout is as small as the look allows:
//   position  3 × float
//   normal    10:10:10:2 signed normalized (the shader normalizes again)
//   colour    RGBA8
//   uv        2 × half float while every uv of the mesh is small enough for
//             halves to hit the same texel, else 2 × float
// Indices are 16-bit while the mesh has few enough vertices.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Mesh;

/// Largest |uv| stored as half floats: there a half is within 1/2048 of
/// the value, a quarter texel of a 512-pixel texture.
constexpr float kHalfUvLimit = 1.0f;
/// Most vertices a mesh may have for 16-bit indices. 0xffff itself stays
/// unused, as GLES treats it as a strip restart where that is switched on.
constexpr size_t kMaxShortIndexVertices = 0xffff;

/// Bytes of the widest vertex: floats for uvs.
constexpr size_t kMaxGpuVertexStride = 3 * sizeof(float) + 2 * sizeof(uint32_t) + 2 * sizeof(float);

struct GpuVertexLayout {
    bool halfUv = true;       ///< uvs as two halves (else two floats)
    bool shortIndex = true;   ///< 16-bit indices (else 32-bit)
    size_t vertexStride = 0;  ///< bytes per vertex
    size_t indexSize = 0;     ///< bytes per index

    bool operator==(const GpuVertexLayout&) const = default;
};

/// The layout `mesh` is uploaded with (its arrays must be filled).
GpuVertexLayout gpuVertexLayout(const Mesh& mesh);
/// Bytes of vertices and indices `mesh` takes on the GPU.
size_t gpuMeshBytes(const Mesh& mesh);

uint32_t packNormal(const glm::vec3& n);  ///< as GL_INT_2_10_10_10_REV, normalized
glm::vec3 unpackNormal(uint32_t packed);  ///< as GL reads it
uint32_t packHalfUv(const glm::vec2& uv);
glm::vec2 unpackHalfUv(uint32_t packed);

/// Writes vertices [first, first + count) of `mesh` in `layout` to `out`,
/// which must hold count × vertexStride bytes.
void packVertices(const Mesh& mesh, const GpuVertexLayout& layout, size_t first, size_t count,
                  std::span<std::byte> out);
/// Writes indices [first, first + count) as 16-bit values.
void packShortIndices(const Mesh& mesh, size_t first, size_t count, std::span<uint16_t> out);

}  // namespace engine
