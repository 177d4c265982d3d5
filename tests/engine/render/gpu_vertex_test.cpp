// The packed vertex layout: normals and uvs come back close enough not to
// change the picture, big meshes keep 32-bit indices, and a slice of an
// upload holds the vertices it was asked for.

#include "engine/render/gpu_vertex.h"
#include "engine/render/mesh.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace engine {
namespace {

// One 10-bit step of a signed normalized component, and half of it.
constexpr float kNormalStep = 1.0f / 511.0f;

TEST(GpuVertex, NormalsComeBackWithinHalfAStep) {
    std::vector<glm::vec3> normals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0},
                                      {0, 0, 1}, {0, 0, -1}, {1, 1, 1}, {-0.3f, 0.9f, 0.1f}};
    // The fixed seed repeats the same vectors on every run, so a failure can be reproduced. Three
    // normal draws, once normalized, spread evenly over all directions.
    std::mt19937 rng(7);
    std::normal_distribution<float> g;
    for (int i = 0; i < 200; ++i) normals.push_back({g(rng), g(rng), g(rng)});
    for (glm::vec3& n : normals) n = glm::normalize(n);
    for (const glm::vec3& n : normals) {
        const glm::vec3 back = unpackNormal(packNormal(n));
        // Half a step is about 0.00098, which holds only if packing rounds to the nearest step;
        // cutting the fraction off could miss by almost a whole one. The extra 1e-6 covers float
        // rounding.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], n[k], kNormalStep * 0.5f + 1e-6f) << k;
        // What the shader lights with, after normalizing again: a tenth of a degree.
        EXPECT_GT(glm::dot(glm::normalize(back), n), std::cos(glm::radians(0.1f)));
    }
}

TEST(GpuVertex, NormalBitsAreWhereGlReadsThem) {
    // GL_INT_2_10_10_10_REV: x in the lowest ten bits, then y, then z.
    struct Case {
        glm::vec3 n;
        uint32_t bits;
    };
    // One axis at a time fills a single field, so swapped or shifted fields show up. A negative
    // one is two's complement in ten bits: 1024 - 511 = 513. Comparing the whole word also
    // requires the top two bits to be zero.
    const Case cases[] = {
        {{1, 0, 0}, 511u},        {{0, 1, 0}, 511u << 10},
        {{0, 0, 1}, 511u << 20},  {{-1, 0, 0}, 513u},  // -511 in ten bits
        {{0, 0, -1}, 513u << 20},
    };
    for (const Case& c : cases) EXPECT_EQ(packNormal(c.n), c.bits) << c.n.x << c.n.y << c.n.z;
}

TEST(GpuVertex, UvsInRangeComeBackWithinAQuarterTexelOf512) {
    // A step of 1/97 is no power of two, so most values need rounding when packed. v runs the
    // other way from u, as u = -0.25 gives v = 0.75, so mixing up the two halves is noticed.
    for (float u = -kHalfUvLimit; u <= kHalfUvLimit; u += 1.0f / 97.0f) {
        const glm::vec2 uv{u, 1.0f - std::abs(u)};
        const glm::vec2 back = unpackHalfUv(packHalfUv(uv));
        EXPECT_NEAR(back.x, uv.x, 1.0f / 2048.0f) << u;
        EXPECT_NEAR(back.y, uv.y, 1.0f / 2048.0f) << u;
    }
}

// Each vertex has its own index as x, which lets a test tell which vertex it reads back. Triangles
// share no vertices, and one or two left over get no index: 10 vertices give 9 indices. Writing i
// + 2 < vertices keeps the unsigned count from wrapping below zero for tiny meshes.
Mesh meshOf(size_t vertices, glm::vec2 uv = {0.5f, 0.5f}) {
    Mesh m;
    for (size_t i = 0; i < vertices; ++i) {
        m.positions.push_back({static_cast<float>(i), 0.5f, -2.0f});
        m.normals.push_back({0, 1, 0});
        m.colors.push_back({1.0f, 0.5f, 0.0f, 1.0f});
        m.uvs.push_back(uv);
    }
    for (size_t i = 0; i + 2 < vertices; i += 3) {
        for (size_t k = 0; k < 3; ++k) m.indices.push_back(static_cast<uint32_t>(i + k));
    }
    return m;
}

TEST(GpuVertex, LayoutFollowsTheMesh) {
    struct Case {
        size_t vertices;
        glm::vec2 uv;
        bool halfUv, shortIndex;
        size_t stride, indexSize;
    };
    // Position takes 12 bytes, normal and colour 4 each, and the uv 4 when packed or 8 as floats:
    // 24 or 28. One component out of range is enough to need floats, and both limits are
    // inclusive. The first case totals 3 · 24 + 3 · 2 = 78 bytes.
    const Case cases[] = {
        {3, {0.5f, 0.5f}, true, true, 24, 2},
        {3, {kHalfUvLimit, -kHalfUvLimit}, true, true, 24, 2},
        {3, {1.5f, 0.0f}, false, true, 28, 2},  // a road's uv running on
        {3, {0.0f, -7.0f}, false, true, 28, 2},
        {kMaxShortIndexVertices, {0, 0}, true, true, 24, 2},
        {kMaxShortIndexVertices + 1, {0, 0}, true, false, 24, 4},
        {100000, {3, 3}, false, false, 28, 4},
    };
    for (const Case& c : cases) {
        const Mesh m = meshOf(c.vertices, c.uv);
        const GpuVertexLayout l = gpuVertexLayout(m);
        EXPECT_EQ(l.halfUv, c.halfUv) << c.vertices << " " << c.uv.x << "," << c.uv.y;
        EXPECT_EQ(l.shortIndex, c.shortIndex) << c.vertices;
        EXPECT_EQ(l.vertexStride, c.stride) << c.vertices;
        EXPECT_EQ(l.indexSize, c.indexSize) << c.vertices;
        EXPECT_LE(l.vertexStride, kMaxGpuVertexStride);
        EXPECT_EQ(gpuMeshBytes(m), c.vertices * c.stride + m.indices.size() * c.indexSize);
    }
}

TEST(GpuVertex, ASliceHoldsTheVerticesAskedFor) {
    // The second pair is beyond the packed range, so its uvs are stored as two floats and the read
    // below takes the other branch.
    for (const glm::vec2 uv : {glm::vec2(0.25f, -0.75f), glm::vec2(2.5f, 40.0f)}) {
        Mesh m = meshOf(10, uv);
        m.colors.clear();  // drawn white
        const GpuVertexLayout l = gpuVertexLayout(m);
        // Room for exactly the four vertices asked for, from number 5 on.
        std::vector<std::byte> out(4 * l.vertexStride);
        packVertices(m, l, 5, 4, out);
        for (size_t i = 0; i < 4; ++i) {
            const std::byte* v = out.data() + i * l.vertexStride;
            float p[3];
            uint32_t words[2];
            // The buffer is raw bytes, so fields are copied out rather than read through a cast
            // pointer. They follow the order position, normal, colour, uv.
            std::memcpy(p, v, sizeof(p));
            std::memcpy(words, v + sizeof(p), sizeof(words));
            // The slice must start at vertex 5, not at the mesh's beginning.
            EXPECT_EQ(p[0], static_cast<float>(5 + i));
            EXPECT_EQ(p[2], -2.0f);
            EXPECT_EQ(words[0], packNormal({0, 1, 0}));
            // With no colours in the mesh, all four channels must come out as 255.
            EXPECT_EQ(words[1], 0xffffffffu);
            glm::vec2 back;
            if (l.halfUv) {
                uint32_t h;
                std::memcpy(&h, v + sizeof(p) + sizeof(words), sizeof(h));
                back = unpackHalfUv(h);
            } else {
                std::memcpy(&back, v + sizeof(p) + sizeof(words), sizeof(back));
            }
            EXPECT_NEAR(back.x, uv.x, 1.0f / 2048.0f);
            EXPECT_NEAR(back.y, uv.y, 1.0f / 2048.0f);
        }
    }
    Mesh m = meshOf(9);
    std::vector<uint16_t> idx(3);
    // Start and count are in indices, so this takes the second triangle. The values still number
    // vertices of the whole mesh; they are not shifted to start at 0.
    packShortIndices(m, 3, 3, idx);
    EXPECT_EQ(idx, (std::vector<uint16_t>{3, 4, 5}));
}

}  // namespace
}  // namespace engine
