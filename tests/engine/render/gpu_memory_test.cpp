// What the renderer says it holds in GL: a mesh or texture adds its bytes
// once drawn and gives them back when it goes, the targets follow the
// output's size, and an alpha-only texture (glyphs) holds a quarter of an
// RGBA one and draws the same.

#include "engine/render/environment.h"
#include "engine/render/gpu_vertex.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/texture.h"
#include "engine/render/ui_quad.h"

#include "support/picture_compare.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace engine {
namespace {

class GpuMemory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        off = OffscreenRenderer::create(160, 120, RendererConfig{}, error);
        ASSERT_NE(off, nullptr) << error;
        camera.position = {0, 1, -6};
    }
    RenderStats frame(const Mesh* mesh, const Material* mat) {
        Renderer& r = off->renderer();
        r.beginFrame(camera, env);
        if (mesh) {
            DrawCommand d;
            d.mesh = mesh;
            d.material = mat;
            r.submit(d);
        }
        r.endFrame();
        return r.stats();
    }

    std::unique_ptr<OffscreenRenderer> off;
    CameraSettings camera;
    Environment env;
};

TEST_F(GpuMemory, AMeshAndATextureCountWhileTheyLive) {
    const RenderStats empty = frame(nullptr, nullptr);
    EXPECT_GT(empty.gpuTargetBytes, 160 * 120 * 4) << "at least the output";
    EXPECT_EQ(empty.gpuBytes, empty.gpuBufferBytes + empty.gpuTextureBytes + empty.gpuTargetBytes);

    Material mat;
    auto tex = std::make_unique<Texture>(Image(64, 32));
    mat.texture = tex.get();
    auto box = std::make_unique<Mesh>(makeBox({1, 1, 1}, {1, 0, 0, 1}));
    const RenderStats drawn = frame(box.get(), &mat);
    EXPECT_EQ(drawn.gpuBufferBytes - empty.gpuBufferBytes,
              static_cast<int64_t>(gpuMeshBytes(*box)));
    // 64 × 32 and its mips down to 1 × 1, four bytes a texel.
    int64_t texels = 0;
    for (int w = 64, h = 32; w >= 1; w /= 2, h = std::max(1, h / 2)) texels += int64_t{w} * h;
    EXPECT_EQ(drawn.gpuTextureBytes - empty.gpuTextureBytes, texels * 4);
    EXPECT_EQ(drawn.gpuTargetBytes, empty.gpuTargetBytes);

    box.reset();
    tex.reset();
    const RenderStats after = frame(nullptr, nullptr);
    EXPECT_EQ(after.gpuBufferBytes, empty.gpuBufferBytes) << "the mesh's buffers were freed";
    EXPECT_EQ(after.gpuTextureBytes, empty.gpuTextureBytes) << "the texture was freed";
}

TEST_F(GpuMemory, TargetsFollowTheOutputSize) {
    // Every target but the shadow map grows with the pixels: T(k) = S + k² P.
    const int64_t t1 = frame(nullptr, nullptr).gpuTargetBytes;
    off->renderer().setOffscreenOutput(320, 240);
    const int64_t t2 = frame(nullptr, nullptr).gpuTargetBytes;
    off->renderer().setOffscreenOutput(480, 360);
    const int64_t t3 = frame(nullptr, nullptr).gpuTargetBytes;
    ASSERT_GT(t2, t1);
    EXPECT_EQ((t3 - t1) * 3, (t2 - t1) * 8) << "a target was left out or counted stale";
    EXPECT_GE(t2 - t1, 3 * 160 * 120 * 4 * 2) << "at least the output and the scene's colour";
}

TEST_F(GpuMemory, AnAlphaOnlyTextureHoldsAQuarterAndDrawsTheSame) {
    // White coverage in soft steps, as the glyph atlas has it.
    Image glyphs(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            glyphs.setPixel(x, y, 255, 255, 255, static_cast<uint8_t>((x * 4 + y * 13) % 256));
    auto drawText = [&](bool alphaOnly, Image& out) {
        Texture tex(glyphs, TextureFilter::Linear, TextureWrap::Clamp, false);
        tex.alphaOnly = alphaOnly;
        Renderer& r = off->renderer();
        r.beginFrame(camera, env);
        UiQuad q;
        q.position = {10, 10};
        q.size = {140, 100};
        q.color = {1.0f, 0.8f, 0.2f, 1.0f};  // text is tinted by the quad
        q.texture = &tex;
        r.submitUi(q);
        r.endFrame();
        EXPECT_EQ(off->readPixels(out), "");
        return r.stats().gpuTextureBytes;
    };
    const int64_t none = frame(nullptr, nullptr).gpuTextureBytes;
    Image bare;
    ASSERT_EQ(off->readPixels(bare), "");
    Image rgba, alpha;
    const int64_t rgbaBytes = drawText(false, rgba) - none;
    const int64_t alphaBytes = drawText(true, alpha) - none;
    EXPECT_EQ(rgbaBytes, 64 * 64 * 4);
    EXPECT_EQ(alphaBytes, 64 * 64);
    EXPECT_LT(test_support::meanDifference(rgba, alpha), 0.01);
    EXPECT_GT(test_support::meanDifference(rgba, bare), 1.0) << "the text is drawn";
}

}  // namespace
}  // namespace engine
