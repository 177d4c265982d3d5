// The phone's frame budget: one frame of level 1 on the CPU — simulation
// (the player's car and three computer drivers), presentation (dashboard,
// sound, effects, camera), the on-screen controls' UI and the render
// world's culling — headless, on one thread, for a 2400 × 1080 phone screen
// with the touch panel up and the player holding Gas.
//
// Budget: a mid-range phone's core is taken to run this code at about a
// third of this machine's speed, so 60 fps there (16.7 ms a frame) leaves
// 16.7 / 3 = 5.5 ms a frame here.
//
// BM_Level1PhoneFrameDrawn adds the GL side: the same frames drawn through
// an offscreen OpenGL ES 3.0 context (EGL; Mesa's software driver here),
// the renderer's passes and the driver's work on the game's thread. Its
// CPU time is that thread's alone; the software rasteriser's own threads
// are not counted, as a phone's GPU would not be. Skipped without EGL.
// Run: taskset -c 2 build/bench/phone_frame_bench (pin the drawn case to a
// few cores instead, e.g. taskset -c 2-5, so the rasteriser has room).

#include "common/game_setup.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr float kFrameDt = 1.0f / 60.0f;  ///< s
constexpr double kPhoneSlowdown = 3.0;    ///< this machine's speed over a mid-range phone's
constexpr double kBudgetMs = 1000.0 / 60.0 / kPhoneSlowdown;  ///< ms a frame on this machine
constexpr int kWidth = 2400, kHeight = 1080;

void runPhoneFrames(benchmark::State& state, bool draw) {
    app::registerAll();
    auto world = std::make_unique<World>();
    std::string error;
    const auto content = app::defaultContentDir();
    if (!app::setUpScenes(*world, content, error) || !app::setUpInput(*world, content, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlatformServices::of(*world).setOffline(true);
    PlatformServices::of(*world).setHandheld(true);
    RenderWorld& render = RenderWorld::of(*world);
    render.setViewSize(kWidth, kHeight);
    std::unique_ptr<OffscreenRenderer> gl;
    if (draw) {
        gl = OffscreenRenderer::create(kWidth, kHeight, RendererConfig{}, error, GlApi::Es);
        if (!gl) {
            state.SkipWithError(("no offscreen GLES context: " + error).c_str());
            return;
        }
        state.SetLabel(gl->context().rendererName());
    }
    UiRenderBridge::install(*world);
    UISystem::of(*world).setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    if (!world->scenes().loadNow(1, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Input::of(*world).setAxisOverride("Vertical", 1.0f);
    // Off the grid and up to speed: uploads made, lists grown, cars racing.
    // Drawn, only the last 20 of them: enough to upload and grow everything.
    world->runFrames(gl ? 160 : 180, kFrameDt);
    if (gl) {
        render.attachRenderer(&gl->renderer());
        world->runFrames(20, kFrameDt);
    }
    GameObject* player = world->find("Car_0");
    if (!player) {
        state.SkipWithError("level 1 has no Car_0");
        return;
    }
    const Vec3 start = player->transform().position();
    double draws = 0;
    for (auto _ : state) {
        world->frame(kFrameDt);
        draws += render.stats().drawCalls;
    }
    state.counters["budget_ms"] = kBudgetMs;
    // Proof that the frames raced: metres the player's car drove.
    state.counters["player_drove_m"] = vec::magnitude(player->transform().position() - start);
    if (draw) {
        state.counters["draw_calls_mean"] = draws / static_cast<double>(state.iterations());
        render.attachRenderer(nullptr);
    }
}

void BM_Level1PhoneFrame(benchmark::State& state) {
    runPhoneFrames(state, false);
}
void BM_Level1PhoneFrameDrawn(benchmark::State& state) {
    runPhoneFrames(state, true);
}

// 900 frames are 15 s of racing, short of the finish line. Drawn, 120
// frames (2 s of racing) keep the software rasteriser's run near a minute.
BENCHMARK(BM_Level1PhoneFrame)->Unit(benchmark::kMillisecond)->Iterations(900);
BENCHMARK(BM_Level1PhoneFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
