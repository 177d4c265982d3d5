// Frames of level 1, headless, with the player driving at full throttle:
// the dashboard, the lamps of every car (headlights on, signals blinking,
// brake lamps fading) and the floating hints run each frame. Reports heap
// allocations per frame in steady state (target 0) and the frame's CPU time
// with the presentation on and with it switched off. The level's hints
// react to the cars, so the runs differ a little in what they simulate.
// Run: build/bench/hud_frame_bench

#include "common/game_setup.h"
#include "support/alloc_counter.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/ui_system.h"
#include "kit/presentation/car_lighting.h"
#include "kit/presentation/car_state_ui.h"
#include "kit/presentation/disappearing_text.h"
#include "kit/presentation/light_object.h"
#include "kit/presentation/world_label.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

template <class T>
void enableAll(World& w, bool on) {
    for (T* c : w.findObjectsOfType<T>(true)) c->setEnabled(on);
}

void runLevel(benchmark::State& state, bool presented, bool hints, bool draw = false) {
    app::registerAll();
    auto world = std::make_unique<World>();
    std::string error;
    if (!app::setUpInput(*world, app::defaultContentDir(), error) ||
        !app::setUpScenes(*world, app::defaultContentDir(), error) ||
        !world->scenes().loadNow(1, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<OffscreenRenderer> off;
    RenderWorld& render = RenderWorld::of(*world);
    if (draw) {
        off = OffscreenRenderer::create(1920, 1080, RendererConfig{}, error);
        if (!off) {
            state.SkipWithError(error.c_str());
            return;
        }
        render.attachRenderer(&off->renderer());
    }
    Input& input = Input::of(*world);
    input.keyEvent(Key::W, true);
    world->runFrames(2, 1.0f / 60.0f);
    for (auto* l : world->findObjectsOfType<Torvek::CarLighting>()) {
        l->SwitchMainLights();
        l->TurnsEnable(Torvek::TurnsStates::Alarm);
    }
    enableAll<Torvek::CarStateUI>(*world, presented);
    enableAll<Torvek::CarLighting>(*world, presented);
    enableAll<Torvek::LightObject>(*world, presented);
    enableAll<Torvek::WorldLabel>(*world, presented && hints);
    enableAll<Torvek::DisappearingText>(*world, presented && hints);
    // Warm-up: the first gears, glyphs baked for the read-outs, lists grown.
    world->runFrames(240, 1.0f / 60.0f);
    const size_t glyphsBefore = UISystem::of(*world).font().glyphCount();
    const long long before = bench::allocations();
    long long frames = 0;
    double draws = 0;
    for (auto _ : state) {
        world->frame(1.0f / 60.0f);
        draws += render.stats().drawCalls;
        ++frames;
    }
    if (draw) {
        state.counters["draw_calls_mean"] = draws / static_cast<double>(std::max(frames, 1LL));
        render.attachRenderer(nullptr);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                         static_cast<double>(std::max(frames, 1LL));
    state.counters["glyphs_baked"] =
        static_cast<double>(UISystem::of(*world).font().glyphCount() - glyphsBefore);
}

void BM_Level1FramePresented(benchmark::State& state) {
    runLevel(state, true, true);
}
// The 1200 frames above take in what happens to the player at full
// throttle: a crash (panels come off, bodies are rebuilt) and the level's
// end with its advert, which allocate as events do. The first 300 are the
// steady part: racing past the hints, whose labels bake their glyphs at each
// new size as the car comes nearer and fade out once passed (glyphs_baked
// counts them), with every presentation system running.
void BM_Level1FramePresentedRacing(benchmark::State& state) {
    runLevel(state, true, true);
}
// Without the hints.
void BM_Level1FrameDashboardAndLamps(benchmark::State& state) {
    runLevel(state, true, false);
}
void BM_Level1FrameBare(benchmark::State& state) {
    runLevel(state, false, false);
}

// Drawn offscreen at 1920 × 1080 (needs EGL; Mesa llvmpipe is enough): the
// world's draw calls with the lamps switching and without. The dashboard's
// widgets are drawn in both runs (only its component is switched off).
void BM_Level1DrawnPresented(benchmark::State& state) {
    runLevel(state, true, true, true);
}
void BM_Level1DrawnBare(benchmark::State& state) {
    runLevel(state, false, false, true);
}

BENCHMARK(BM_Level1FramePresented)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(BM_Level1FramePresentedRacing)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_Level1FrameDashboardAndLamps)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(BM_Level1FrameBare)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(BM_Level1DrawnPresented)->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK(BM_Level1DrawnBare)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace

BENCHMARK_MAIN();
