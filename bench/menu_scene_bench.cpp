// The menu scene (scene 0): how long it takes to load, from its files
// (cold: the first load in the process, every file read) and with the content
// already in memory (warm), up to and including its first frame; and what a
// frame of the garage and of the level list costs to draw at 1920 x 1080 with
// the whole UI. Targets: load < 0.5 s, <= 150 draw calls per frame.
// Run: build/bench/menu_scene_bench (the drawn cases need EGL; Mesa is enough)

#include "common/game_setup.h"
#include "support/alloc_counter.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"
#include "game/flow/car_select.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<World> newWorld(std::string& error) {
    app::registerAll();
    auto world = std::make_unique<World>();
    if (!app::setUpScenes(*world, app::defaultContentDir(), error)) return nullptr;
    return world;
}

// The first load in the process reads every file (cold); later ones find the
// content in memory (warm). Clearing the resources between runs is not an
// option: the renderer and the audio keep what they uploaded.
void loadMenu(benchmark::State& state) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = newWorld(error);
        state.ResumeTiming();
        if (!world || !world->scenes().loadNow(0, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        world->frame(kDt);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Prefs::setStore(nullptr);
}

void BM_MenuLoadCold(benchmark::State& state) {
    loadMenu(state);
}
void BM_MenuLoadWarm(benchmark::State& state) {
    loadMenu(state);
}

void drawMenu(benchmark::State& state, bool levelList) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    auto world = newWorld(error);
    if (!world || !world->scenes().loadNow(0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto off = OffscreenRenderer::create(1920, 1080, RendererConfig{}, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderWorld& render = RenderWorld::of(*world);
    render.setViewSize(1920, 1080);
    render.attachRenderer(&off->renderer());
    UiRenderBridge::install(*world);
    UISystem::of(*world).setScreenSize({1920, 1080});
    world->runFrames(2, kDt);
    if (levelList)
        if (GameObject* t = world->find("Turntable"))
            if (auto* garage = t->getComponent<Car_Select>()) garage->Next_Scene();
    world->runFrames(120, kDt);
    const long long before = bench::allocations();
    long long frames = 0;
    int maxDraws = 0;
    for (auto _ : state) {
        world->frame(kDt);
        maxDraws = std::max(maxDraws, render.stats().drawCalls);
        ++frames;
    }
    const RenderStats& s = render.stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["draw_calls_max"] = maxDraws;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                         static_cast<double>(std::max(frames, 1LL));
    render.attachRenderer(nullptr);
    world.reset();
    Prefs::setStore(nullptr);
}

void BM_MenuGarageFrameDrawn(benchmark::State& state) {
    drawMenu(state, false);
}
void BM_MenuLevelListFrameDrawn(benchmark::State& state) {
    drawMenu(state, true);
}

BENCHMARK(BM_MenuLoadCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MenuLoadWarm)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MenuGarageFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MenuLevelListFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
