// A phone can take the GL context away while the game is in the background
// and give back a new, empty one. The renderer then rebuilds its programs,
// buffers and targets, and uploads meshes, textures and the glyph atlas
// again from their CPU copies: the frame drawn in the new context is the
// frame drawn before.

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_components.h"
#include "engine/render/render_world.h"

#include "support/picture_compare.h"
#include "support/still_showcase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

using test_support::changedShare;
using test_support::loadStillShowcase;
using test_support::meanDifference;

TEST(RendererContextLoss, TheFrameComesBackInANewContext) {
    Log::setStderr(false);
    registerRenderComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    World world;
    std::string error;
    ASSERT_TRUE(loadStillShowcase(world, error)) << error;
    auto off = OffscreenRenderer::create(480, 270, RendererConfig{}, error);
    if (!off) GTEST_SKIP() << "no offscreen GL context: " << error;

    // Text-like cells in a glyph atlas, drawn as UI over the 3D frame.
    GlyphAtlas atlas(128, 128);
    std::vector<uint8_t> cell(24 * 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) cell[y * 24 + x] = ((x / 4 + y / 4) % 2) ? 255 : 40;
    const auto uv = atlas.add(24, 24, cell.data(), 24);
    ASSERT_TRUE(uv.has_value());
    RenderWorld& render = RenderWorld::of(world);
    render.setOverlay([&](Renderer& r) {
        for (int i = 0; i < 6; ++i) {
            UiQuad q;
            q.position = {20.0f + i * 60.0f, 200.0f};
            q.size = {48, 48};
            q.uv = *uv;
            q.color = Color{1.0f, 0.9f, 0.2f, 1.0f};
            q.texture = &atlas.texture();
            r.submitUi(q);
        }
    });
    render.attachRenderer(&off->renderer());

    world.runFrames(3, 1.0f / 60.0f);
    Image before;
    ASSERT_EQ(off->readPixels(before), "");
    world.runFrames(1, 1.0f / 60.0f);
    Image again;
    ASSERT_EQ(off->readPixels(again), "");
    const int errorsBefore = Log::errorCount();

    ASSERT_TRUE(off->replaceContext(error)) << error;
    world.runFrames(1, 1.0f / 60.0f);
    Image after;
    ASSERT_EQ(off->readPixels(after), "");
    render.attachRenderer(nullptr);
    EXPECT_EQ(after.savePng(std::string(VANDREL_BINARY_DIR) + "/context_loss_after.png"), "");

    EXPECT_LT(meanDifference(before, after), 1.0)
        << "steady frames differ by " << meanDifference(before, again);
    EXPECT_LT(changedShare(before, after), 0.01)
        << "steady frames: " << changedShare(before, again);
    EXPECT_EQ(Log::errorCount(), errorsBefore) << "no GL errors, nothing skipped";
    // The overlay's atlas cell came back too: its yellow checks are there.
    const uint32_t p = after.pixel(20 + 12, 200 + 4);   // a full-coverage check
    EXPECT_GT(static_cast<int>(p >> 24), 150);          // red
    EXPECT_LT(static_cast<int>((p >> 8) & 0xff), 120);  // blue
}

TEST(RendererContextLoss, ARendererThatForgotItsObjectsDrawsNothingStale) {
    // Lost and restored twice in a row, then drawn: the names of the first
    // and second contexts must not leak into the third.
    Log::setStderr(false);
    std::string error;
    auto off = OffscreenRenderer::create(64, 64, RendererConfig{}, error);
    if (!off) GTEST_SKIP() << "no offscreen GL context: " << error;
    ASSERT_TRUE(off->replaceContext(error)) << error;
    ASSERT_TRUE(off->replaceContext(error)) << error;
    const int errorsBefore = Log::errorCount();
    CameraSettings camera;
    Environment environment;
    Renderer& r = off->renderer();
    r.beginFrame(camera, environment);
    UiQuad q;
    q.position = {0, 0};
    q.size = {64, 64};
    q.color = Color{0.0f, 1.0f, 0.0f, 1.0f};
    r.submitUi(q);
    r.endFrame();
    Image img;
    ASSERT_EQ(off->readPixels(img), "");
    const uint32_t p = img.pixel(32, 32);
    EXPECT_LT(static_cast<int>(p >> 24), 10);
    EXPECT_GT(static_cast<int>((p >> 16) & 0xff), 245);
    EXPECT_EQ(Log::errorCount(), errorsBefore);
}

}  // namespace
}  // namespace engine
