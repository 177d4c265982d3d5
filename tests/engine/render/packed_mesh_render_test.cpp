// Meshes drawn through the packed vertex layout: a mesh past 16-bit
// indices still draws its far vertices, and a mesh whose uvs move in and
// out of the halves' range (a dent, a scrolling strip) is read right each
// time it is uploaded again.

#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/texture.h"

#include "support/picture_compare.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace engine {
namespace {

using test_support::meanDifference;

constexpr int kW = 160, kH = 120;

class PackedMeshRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        off = OffscreenRenderer::create(kW, kH, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        mat.unlit = true;
        mat.doubleSided = true;
    }
    Image draw(const Mesh& mesh) {
        Renderer& r = off->renderer();
        r.beginFrame(camera, env);
        DrawCommand d;
        d.mesh = &mesh;
        d.material = &mat;
        r.submit(d);
        r.endFrame();
        Image img;
        EXPECT_EQ(off->readPixels(img), "");
        return img;
    }
    // A square facing the camera, 4 m ahead, filling the middle of the view.
    static void addSquare(Mesh& m, glm::vec2 uv0, glm::vec2 uv1) {
        const auto base = static_cast<uint32_t>(m.positions.size());
        const glm::vec3 corners[] = {{-1, -1, 4}, {1, -1, 4}, {1, 1, 4}, {-1, 1, 4}};
        const glm::vec2 uvs[] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int i = 0; i < 4; ++i) {
            m.positions.push_back(corners[i]);
            m.normals.push_back({0, 0, -1});
            m.colors.push_back({0.9f, 0.1f, 0.1f, 1.0f});
            m.uvs.push_back(uvs[i]);
        }
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
    }

    std::unique_ptr<OffscreenRenderer> off;
    Material mat;
    CameraSettings camera;
    Environment env;
};

bool isRed(uint32_t p) {
    const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xff);
    return r > 150 && g < 80;
}

TEST_F(PackedMeshRender, AMeshPastSixteenBitIndicesDrawsItsLastVertices) {
    Mesh small;
    addSquare(small, {0, 0}, {1, 1});
    Mesh big;
    // Unused vertices behind the camera: an index cut to 16 bits lands on these.
    for (int i = 0; i < 70000; ++i) {
        big.positions.push_back({0, 0, -50});
        big.normals.push_back({0, 1, 0});
        big.colors.push_back({0, 0, 1, 1});
        big.uvs.push_back({0, 0});
    }
    addSquare(big, {0, 0}, {1, 1});
    big.markChanged();
    small.markChanged();

    const Image a = draw(small);
    const Image b = draw(big);
    EXPECT_TRUE(isRed(a.pixel(kW / 2, kH / 2)));
    EXPECT_TRUE(isRed(b.pixel(kW / 2, kH / 2))) << "the square past index 65,535 is missing";
    EXPECT_LT(meanDifference(a, b), 0.01);
}

TEST_F(PackedMeshRender, UvsMovingOutOfHalfRangeAndBackDrawTheSameTexels) {
    // A 4 × 4 checker that repeats: uv + whole numbers samples the same texels.
    Image checker(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool dark = (x + y) % 2 == 1;
            checker.setPixel(x, y, dark ? 20 : 240, dark ? 20 : 240, dark ? 20 : 240);
        }
    Texture tex(checker, TextureFilter::Nearest, TextureWrap::Repeat, false);
    mat.texture = &tex;
    mat.useVertexColor = false;

    Mesh m;
    addSquare(m, {0.01f, 0.01f}, {0.99f, 0.99f});
    m.markChanged();
    const Image inRange = draw(m);
    int dark = 0, light = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int r = static_cast<int>(inRange.pixel(x, y) >> 24);
            dark += r < 40;
            light += r > 220;
        }
    EXPECT_GT(dark, 1000) << "the checker is not sampled";
    EXPECT_GT(light, 1000) << "the checker is not sampled";

    for (glm::vec2& uv : m.uvs) uv += glm::vec2(3, 2);
    m.markChanged();
    const Image shifted = draw(m);
    EXPECT_LT(meanDifference(inRange, shifted), 0.05);

    for (glm::vec2& uv : m.uvs) uv -= glm::vec2(3, 2);
    m.markChanged();
    EXPECT_LT(meanDifference(inRange, draw(m)), 0.05);
}

}  // namespace
}  // namespace engine
