// Level 9, the city at night: about fifty street lamps, headlights and ten
// cars. The autopilot drives the player's car for a minute while the level is
// drawn offscreen (1280 × 720, EGL/llvmpipe) every half second, so the
// cars' tyres spin and draw on their own as in a windowed run. Each sampled
// view is drawn with copies of a part joined into instanced calls, whatever
// lamps light them ("busiest_joined"), and with every copy on its own
// ("busiest_apart"); "picture_diff" is how far the two pictures of the last
// view differ (mean per channel, 0..255). The timed loop is one drawn frame,
// joined, at the end of the drive. Target: <= 150 draw calls in the busiest view, shadows and HUD
// included. Needs EGL; the drive takes a few minutes under llvmpipe.
// Run: build/bench/level9_render_bench

#include "../tests/support/picture_compare.h"
#include "common/game_setup.h"
#include "game/flow/autopilot.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kDriveFrames = 60 * 60;
constexpr int kDrawEvery = 30;

void BM_Level9NightFrameDrawn(benchmark::State& state) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    std::unique_ptr<World> world = app::loadLevelWorld(9, error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameObject* driver = world->createObject("Autopilot");
    driver->setSurvivesSceneLoad(true);
    driver->addComponent<Autopilot>();
    auto off = OffscreenRenderer::create(1280, 720, RendererConfig{}, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiRenderBridge::install(*world);
    RenderWorld& render = RenderWorld::of(*world);
    render.attachRenderer(&off->renderer());
    int busiestJoined = 0, busiestApart = 0, busiestShadows = 0;
    Image apart, joined;
    for (int f = 0; f < kDriveFrames; f += kDrawEvery) {
        world->runFrames(kDrawEvery, kDt);
        off->renderer().setInstancing(false);
        render.render(*world);
        busiestApart = std::max(busiestApart, render.stats().drawCalls);
        off->renderer().setInstancing(true);
        render.render(*world);
        busiestJoined = std::max(busiestJoined, render.stats().drawCalls);
        busiestShadows = std::max(busiestShadows, render.stats().shadowDrawCalls);
    }
    off->renderer().setInstancing(false);
    render.render(*world);
    const std::string apartRead = off->readPixels(apart);
    off->renderer().setInstancing(true);
    render.render(*world);
    const std::string joinedRead = off->readPixels(joined);
    if (!apartRead.empty() || !joinedRead.empty())
        state.SkipWithError((apartRead + joinedRead).c_str());
    for (auto _ : state) {
        render.render(*world);
        // Reading the picture back waits for the GL work queued by the frame.
        Image img;
        benchmark::DoNotOptimize(off->readPixels(img));
    }
    state.counters["draw_calls"] = render.stats().drawCalls;
    state.counters["busiest_joined"] = busiestJoined;
    state.counters["busiest_apart"] = busiestApart;
    state.counters["busiest_shadow_draws"] = busiestShadows;
    state.counters["picture_diff"] = test_support::meanDifference(apart, joined);
    render.attachRenderer(nullptr);
    world.reset();
    Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level9NightFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
