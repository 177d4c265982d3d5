// The phone's frame budget: one frame of level 1 on the CPU — simulation
// (the player's car and three computer drivers), presentation (dashboard,
// sound, effects, camera), the on-screen controls' UI and the render
// world's culling — headless, on one thread, for a 2400 × 1080 phone screen
// with the touch panel up and the player holding Gas.
//
// Budget: a mid-range phone's core is taken to run this code at about a
// third of this machine's speed, so 60 fps there (16.7 ms a frame) leaves
// 16.7 / 3 = 5.5 ms a frame here. GL draw submission is not in it: it needs
// a GL context, and under Mesa's software GL its cost says nothing of a
// phone's driver.
// Run on one core: taskset -c 2 build-release/bench/phone_frame_bench

#include "common/game_setup.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr float kFrameDt = 1.0f / 60.0f;  ///< s
constexpr double kPhoneSlowdown = 3.0;    ///< this machine's speed over a mid-range phone's
constexpr double kBudgetMs = 1000.0 / 60.0 / kPhoneSlowdown;  ///< ms a frame on this machine
constexpr int kWidth = 2400, kHeight = 1080;

void BM_Level1PhoneFrame(benchmark::State& state) {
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
    RenderWorld::of(*world).setViewSize(kWidth, kHeight);
    UiRenderBridge::install(*world);
    UISystem::of(*world).setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    if (!world->scenes().loadNow(1, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Input::of(*world).setAxisOverride("Vertical", 1.0f);
    // Off the grid and up to speed: uploads made, lists grown, cars racing.
    world->runFrames(180, kFrameDt);
    GameObject* player = world->find("Car_0");
    if (!player) {
        state.SkipWithError("level 1 has no Car_0");
        return;
    }
    const Vec3 start = player->transform().position();
    for (auto _ : state) world->frame(kFrameDt);
    state.counters["budget_ms"] = kBudgetMs;
    // Proof that the frames raced: metres the player's car drove.
    state.counters["player_drove_m"] = vec::magnitude(player->transform().position() - start);
}

// 900 frames are 15 s of racing, short of the finish line.
BENCHMARK(BM_Level1PhoneFrame)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
