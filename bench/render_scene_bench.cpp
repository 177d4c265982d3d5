// Frames of the showcase scene through the render world: the whole game
// frame (drivers, particles, trails, culling) with the offscreen renderer
// drawing it, and the same frame headless (culling only). Reports draw calls
// per frame (target <= 150) and heap allocations per frame in steady state
// (target 0). Run: build/bench/render_scene_bench
// Needs EGL (Mesa llvmpipe is enough) for the drawn variant.

#include "common/game_setup.h"

#include "engine/core/world.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Counting replacements of the global allocator; malloc/free underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace engine;

std::unique_ptr<World> loadShowcase(std::string& error) {
    app::registerAll();
    auto world = std::make_unique<World>();
    if (!app::setUpScenes(*world, app::defaultContentDir(), error)) return nullptr;
    if (!world->scenes().loadNow("showcase", &error)) return nullptr;
    return world;
}

void runShowcase(benchmark::State& state, bool draw) {
    std::string error;
    auto world = loadShowcase(error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<OffscreenRenderer> off;
    RenderWorld& render = RenderWorld::of(*world);
    if (draw) {
        off = OffscreenRenderer::create(1280, 720, RendererConfig{}, error);
        if (!off) {
            state.SkipWithError(error.c_str());
            return;
        }
        render.attachRenderer(&off->renderer());
    }
    // Warm-up: uploads, particle and trail stores filling, list growth.
    world->runFrames(240, 1.0f / 60.0f);
    const long long before = gAllocations.load();
    long long frames = 0;
    int maxDraws = 0;
    for (auto _ : state) {
        world->frame(1.0f / 60.0f);
        maxDraws = std::max(maxDraws, render.stats().drawCalls);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - before) /
                                         static_cast<double>(std::max(frames, 1LL));
    state.counters["visible_renderers"] = render.visibleRenderers();
    if (draw) {
        const RenderStats& s = render.stats();
        state.counters["draw_calls"] = s.drawCalls;
        state.counters["draw_calls_max"] = maxDraws;
        state.counters["shadow_draws"] = s.shadowDrawCalls;
        state.counters["particles"] = s.particles;
        state.counters["triangles"] = static_cast<double>(s.triangles);
        render.attachRenderer(nullptr);
    }
}

void BM_ShowcaseFrameDrawn(benchmark::State& state) {
    runShowcase(state, true);
}
void BM_ShowcaseFrameHeadless(benchmark::State& state) {
    runShowcase(state, false);
}

BENCHMARK(BM_ShowcaseFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ShowcaseFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
