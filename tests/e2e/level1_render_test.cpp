// Level 1 at the grid drawn offscreen twice from the same moment: once with
// every renderer on its own, once with the still geometry merged into cells
// and the cars' parts merged on their bodies. The picture must not change
// (the 3D scene: the HUD is laid out by the frame, so it is left out here),
// and the next frame, HUD included, must stay within 150 draw calls.

#include "support/picture_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/game_setup.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"

namespace {

using namespace engine;

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kGridFrames = 120;  // two seconds in, the count-down showing
constexpr int kDrawBudget = 150;

using test_support::meanDifference;

TEST(Level1Render, MergingKeepsThePictureAndTheGridWithinTheDrawBudget) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    std::unique_ptr<World> world = app::loadLevelWorld(1, error);
    ASSERT_NE(world, nullptr) << error;
    world->runFrames(kGridFrames, kFrameDt);

    auto off = OffscreenRenderer::create(640, 360, RendererConfig{}, error);
    ASSERT_NE(off, nullptr) << error;
    RenderWorld& render = RenderWorld::of(*world);
    render.attachRenderer(&off->renderer());
    // Merging is measured against one call per renderer.
    off->renderer().setInstancing(false);

    render.setStaticBatching(false);
    render.render(*world);
    const RenderStats alone = render.stats();
    Image own;
    ASSERT_EQ(off->readPixels(own), "");

    render.setStaticBatching(true);
    render.render(*world);
    const RenderStats merged = render.stats();
    Image batched;
    ASSERT_EQ(off->readPixels(batched), "");

    // The next frame as the game draws it, HUD and all.
    UiRenderBridge::install(*world);
    world->frame(kFrameDt);
    const RenderStats withHud = render.stats();
    render.attachRenderer(nullptr);
    if (HasFailure() || std::getenv("LEVEL1_RENDER_KEEP")) {
        own.savePng("level1_render_own.png");
        batched.savePng("level1_render_merged.png");
    }

    EXPECT_LT(meanDifference(own, batched), 0.1) << "the same picture";
    EXPECT_EQ(merged.uiDrawCalls, 0);
    EXPECT_GT(withHud.uiDrawCalls, 0) << "the HUD is drawn and counted";
    EXPECT_LE(withHud.drawCalls, kDrawBudget);
    EXPECT_LT(merged.drawCalls * 3, alone.drawCalls);
    EXPECT_LT(merged.shadowDrawCalls * 3, alone.shadowDrawCalls);
    EXPECT_GT(render.staticBatch().stats().members, 500);
    Prefs::setStore(nullptr);
}

}  // namespace
