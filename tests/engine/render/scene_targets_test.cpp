// Where the scene is drawn: the choice of the tile-memory path from the
// context's extensions, what each path holds in GPU memory, and that the
// texture path draws the picture the renderbuffer path does. Mesa's
// llvmpipe offers no multisampling in tile memory, so its GL runs the
// texture path single-sampled; the tile path itself runs only where a
// driver offers it.

#include "engine/render/scene_targets.h"
#include "demo_scene.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"

#include "support/picture_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

constexpr const char* kTile = "GL_EXT_multisampled_render_to_texture";

TEST(SceneTargets, TileMultisampleIsTakenOnlyFromAGlesContextThatNamesIt) {
    struct Case {
        bool gles;
        std::vector<std::string> extensions;
        bool offered;
    };
    const Case cases[] = {
        {true, {"GL_OES_texture_npot", kTile, "GL_EXT_color_buffer_half_float"}, true},
        {true, {kTile, "GL_EXT_multisampled_render_to_texture2"}, true},
        {false, {kTile}, false},  // desktop GPUs keep their samples in memory
        {true, {}, false},
        {true, {"GL_OES_shader_multisample_interpolation"}, false},  // what llvmpipe has
        // Only the exact name counts: a longer or a vendor's name is not it.
        {true, {"GL_EXT_multisampled_render_to_texture2"}, false},
        {true, {"GL_IMG_multisampled_render_to_texture"}, false},
        {true, {"GL_EXT_multisampled_render_to_textur"}, false},
    };
    for (const Case& c : cases) {
        std::string list;
        for (const std::string& e : c.extensions) list += e + " ";
        EXPECT_EQ(offersTileMultisample(c.gles, c.extensions), c.offered)
            << (c.gles ? "GLES: " : "desktop: ") << list;
    }
}

TEST(SceneTargets, PlanFollowsTheChoiceAndWhatTheContextOffers) {
    struct Case {
        SceneTargets choice;
        bool tileOffered;
        int wanted, maxSamples;
        SceneTargetPlan plan;
    };
    using S = SceneTargets;
    const Case cases[] = {
        {S::Auto, false, 4, 8, {false, false, 4}},  // today's path
        {S::Auto, true, 4, 8, {true, true, 4}},     // a tiler: samples on chip
        {S::Auto, true, 1, 8, {true, false, 1}},    // Low on a tiler: one sample
        {S::Auto, true, 8, 4, {true, true, 4}},     // no more than the GPU offers
        {S::Auto, false, 8, 4, {false, false, 4}},
        {S::Auto, false, 4, 0, {false, false, 1}},  // a context that reports none
        {S::Renderbuffers, true, 4, 8, {false, false, 4}},
        {S::Texture, true, 2, 8, {true, true, 2}},
        // A plain texture cannot be multisampled: the texture path is single.
        {S::Texture, false, 4, 8, {true, false, 1}},
    };
    for (const Case& c : cases) {
        const SceneTargetPlan p = planSceneTargets(c.choice, c.tileOffered, c.wanted, c.maxSamples);
        const std::string what = "choice " + std::to_string(static_cast<int>(c.choice)) +
                                 ", tile " + std::to_string(c.tileOffered) + ", wanted " +
                                 std::to_string(c.wanted) + " of " + std::to_string(c.maxSamples);
        EXPECT_EQ(p.texture, c.plan.texture) << what;
        EXPECT_EQ(p.tileSamples, c.plan.tileSamples) << what;
        EXPECT_EQ(p.samples, c.plan.samples) << what;
    }
}

TEST(SceneTargets, ATilerHoldsOnlyTheSingleSampleTargets) {
    constexpr int64_t kPixels = 1920 * 1080;
    struct Case {
        SceneTargetPlan plan;
        int64_t bytes;
    };
    const Case cases[] = {
        // Colour and depth at every sample, and the resolve copy.
        {{false, false, 4}, kPixels * (4 * (4 + 4) + 4)},  // 79.1 MiB at High
        {{false, false, 2}, kPixels * (2 * (4 + 4) + 4)},
        {{false, false, 1}, kPixels * (4 + 4)},  // nothing to resolve
        // The texture and one depth value a pixel, whatever the samples.
        {{true, true, 4}, kPixels * (4 + 4)},  // 15.8 MiB at High
        {{true, true, 8}, kPixels * (4 + 4)},
        {{true, false, 1}, kPixels * (4 + 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sceneTargetBytes(c.plan, 1920, 1080), c.bytes)
            << "texture " << c.plan.texture << ", " << c.plan.samples << " samples";
    EXPECT_EQ(sceneTargetBytes({true, true, 4}, 0, 1080), 0);
}

// The demo scene through a renderer drawing into the given targets.
struct Drawn {
    Image picture;
    RenderStats stats;
    bool tile = false;
    int samples = 1;  ///< what the driver granted
};

Drawn draw(GlApi api, SceneTargets targets, int quality, int msaa = -1) {
    std::string error;
    RendererConfig config;
    config.qualityIndex = quality;
    config.msaaSamples = msaa;
    config.sceneTargets = targets;
    auto off = OffscreenRenderer::create(320, 180, config, error, api);
    EXPECT_NE(off, nullptr) << error;
    Drawn out;
    if (!off) return out;
    const test::DemoScene scene;
    Renderer& r = off->renderer();
    // Twice: the second frame draws into targets made by the first.
    for (int i = 0; i < 2; ++i) {
        r.beginFrame(scene.camera, scene.environment);
        scene.submit(r);
        r.endFrame();
    }
    EXPECT_EQ(off->readPixels(out.picture), "");
    out.stats = r.stats();
    out.tile = r.tileMultisample();
    out.samples = r.sceneSamples();
    EXPECT_EQ(r.gles(), api == GlApi::Es);
    return out;
}

class SceneTargetPictures : public ::testing::TestWithParam<GlApi> {};

TEST_P(SceneTargetPictures, TheTextureDrawsWhatTheRenderbuffersDraw) {
    // One sample on both paths: Low scales the scene up to the output
    // (filtered), High draws it at the output's size (copied).
    for (int quality : {0, 2}) {
        const Drawn buffers = draw(GetParam(), SceneTargets::Renderbuffers, quality, 1);
        const Drawn texture = draw(GetParam(), SceneTargets::Texture, quality, 1);
        ASSERT_TRUE(test_support::sameSize(buffers.picture, texture.picture));
        EXPECT_LT(test_support::meanDifference(buffers.picture, texture.picture), 0.05)
            << "quality " << quality;
        EXPECT_LT(test_support::changedShare(buffers.picture, texture.picture), 0.001)
            << "quality " << quality;
        EXPECT_EQ(texture.stats.drawCalls, buffers.stats.drawCalls);
    }
    // And against the default 4× picture: only edges differ.
    const Drawn msaa = draw(GetParam(), SceneTargets::Renderbuffers, 2);
    const Drawn texture = draw(GetParam(), SceneTargets::Texture, 2);
    EXPECT_LT(test_support::meanDifference(msaa.picture, texture.picture), 2.0);
    // A driver that cannot multisample draws both with one sample.
    if (msaa.samples > 1) {
        EXPECT_GT(test_support::meanDifference(msaa.picture, texture.picture), 0.0)
            << "llvmpipe draws this texture single-sampled, so edges differ";
    }
}

TEST_P(SceneTargetPictures, TargetsCountWhatEachPathAllocates) {
    constexpr int64_t kOutput = 320 * 180 * 4;
    constexpr int64_t kShadow = int64_t{2048} * 2048 * 4;
    const Drawn buffers = draw(GetParam(), SceneTargets::Renderbuffers, 2);
    const Drawn texture = draw(GetParam(), SceneTargets::Texture, 2);
    EXPECT_EQ(buffers.stats.gpuTargetBytes,
              kOutput + kShadow + sceneTargetBytes({false, false, buffers.samples}, 320, 180));
    EXPECT_EQ(texture.stats.gpuTargetBytes,
              kOutput + kShadow + sceneTargetBytes({true, texture.tile, 1}, 320, 180));
    if (buffers.samples != 4) GTEST_SKIP() << "this GL grants " << buffers.samples << " samples";
    EXPECT_EQ(buffers.stats.gpuTargetBytes - texture.stats.gpuTargetBytes,
              int64_t{320} * 180 * (3 * 8 + 4))
        << "three samples of colour and depth and the resolve copy are not held";
}

TEST_P(SceneTargetPictures, TileSamplesDrawWhatRenderbufferSamplesDraw) {
    const Drawn tile = draw(GetParam(), SceneTargets::Auto, 2);
    if (!tile.tile) GTEST_SKIP() << "this GL does not multisample in tile memory";
    const Drawn buffers = draw(GetParam(), SceneTargets::Renderbuffers, 2);
    EXPECT_LT(test_support::meanDifference(buffers.picture, tile.picture), 0.5);
    EXPECT_LT(tile.stats.gpuTargetBytes, buffers.stats.gpuTargetBytes);
}

INSTANTIATE_TEST_SUITE_P(BothTargets, SceneTargetPictures,
                         ::testing::Values(GlApi::Desktop, GlApi::Es), [](const auto& info) {
                             return info.param == GlApi::Desktop ? "Desktop" : "Phone";
                         });

}  // namespace
}  // namespace engine
