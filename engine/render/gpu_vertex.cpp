/*
 * Chooses the smallest vertex and index format a mesh allows and writes its arrays in that format.
 * gpuVertexLayout() decides from the uv range and the vertex count, and the pack functions then
 * fill caller-owned buffers one range at a time. The same layout must serve the whole mesh, since
 * it fixes the stride and the place of the uv.
 */
#include "engine/render/gpu_vertex.h"

#include "engine/render/mesh.h"
#include "engine/render/renderer_impl.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr size_t kPositionBytes = 3 * sizeof(float);
constexpr size_t kPackedBytes = sizeof(uint32_t);  // normal, colour, half uv
constexpr size_t kFloatUvBytes = 2 * sizeof(float);

// True for a mesh without uvs, which therefore gets the smaller layout and zero uvs.
bool uvsFitHalves(const std::vector<glm::vec2>& uvs) {
    return std::all_of(uvs.begin(), uvs.end(), [](const glm::vec2& uv) {
        return std::abs(uv.x) <= kHalfUvLimit && std::abs(uv.y) <= kHalfUvLimit;
    });
}

}  // namespace

GpuVertexLayout gpuVertexLayout(const Mesh& mesh) {
    GpuVertexLayout l;
    l.halfUv = uvsFitHalves(mesh.uvs);
    l.shortIndex = mesh.positions.size() <= kMaxShortIndexVertices;
    // 12 bytes of position, 4 of normal and 4 of colour, then the uv: 24 with halves, 28 with
    // floats.
    l.vertexStride = kPositionBytes + 2 * kPackedBytes + (l.halfUv ? kPackedBytes : kFloatUvBytes);
    l.indexSize = l.shortIndex ? sizeof(uint16_t) : sizeof(uint32_t);
    return l;
}

size_t gpuMeshBytes(const Mesh& mesh) {
    const GpuVertexLayout l = gpuVertexLayout(mesh);
    return mesh.positions.size() * l.vertexStride + mesh.indices.size() * l.indexSize;
}

uint32_t packNormal(const glm::vec3& n) {
    return glm::packSnorm3x10_1x2(glm::vec4(n, 0.0f));
}

glm::vec3 unpackNormal(uint32_t packed) {
    // Each 10-bit field is a signed integer over 511; -512 reads as -1.
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        auto bits = static_cast<int32_t>((packed >> (10 * i)) & 0x3ffu);
        // Sign-extends the 10-bit field: 1023 becomes -1, and 512 becomes -512, which the clamp
        // below brings back to -1.
        if (bits >= 512) bits -= 1024;
        out[i] = std::max(static_cast<float>(bits) / 511.0f, -1.0f);
    }
    return out;
}

uint32_t packHalfUv(const glm::vec2& uv) {
    return glm::packHalf2x16(uv);
}

glm::vec2 unpackHalfUv(uint32_t packed) {
    return glm::unpackHalf2x16(packed);
}

// Needs one normal per position, and as many colours and uvs unless those arrays are empty:
// missing colours are written as white, missing uvs as zero. The fields are copied with memcpy
// because out is raw bytes with no promised alignment.
void packVertices(const Mesh& mesh, const GpuVertexLayout& layout, size_t first, size_t count,
                  std::span<std::byte> out) {
    const bool colours = !mesh.colors.empty(), uvs = !mesh.uvs.empty();
    std::byte* dst = out.data();
    for (size_t i = first; i < first + count; ++i, dst += layout.vertexStride) {
        std::memcpy(dst, &mesh.positions[i], kPositionBytes);
        const uint32_t packed[2] = {packNormal(mesh.normals[i]),
                                    colours ? packColor(mesh.colors[i]) : 0xffffffffu};
        std::memcpy(dst + kPositionBytes, packed, sizeof(packed));
        std::byte* uvAt = dst + kPositionBytes + sizeof(packed);
        const glm::vec2 uv = uvs ? mesh.uvs[i] : glm::vec2(0.0f);
        if (layout.halfUv) {
            const uint32_t h = packHalfUv(uv);
            std::memcpy(uvAt, &h, sizeof(h));
        } else {
            std::memcpy(uvAt, &uv, kFloatUvBytes);
        }
    }
}

// Only for a layout with shortIndex set; the cast would silently wrap a larger index, 65536
// becoming 0.
void packShortIndices(const Mesh& mesh, size_t first, size_t count, std::span<uint16_t> out) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(mesh.indices[first + i]);
}

}  // namespace engine
