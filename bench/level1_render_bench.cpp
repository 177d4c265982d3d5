// Level 1's frame at the grid, drawn offscreen through the render world with
// every renderer on its own ("own") and with the still geometry and the
// cars' parts merged ("merged"): the time of one drawn frame (culling,
// bringing the merged meshes up to date, building and sorting the draws,
// and the GL submission through Mesa's llvmpipe, which rasterises on the
// CPU), its draw calls, shadow draws and triangles, and the vertex memory
// the GPU holds for the level's meshes. The world is not stepped between
// iterations, so both variants draw the same picture. Also the culling alone
// (headless, no renderer), which merging leaves as it was, and merging the
// whole level from scratch, which the first drawn frame pays. Target: <= 150
// draw calls. Needs EGL for the drawn variants.
// Run: build/bench/level1_render_bench

#include "common/game_setup.h"

#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/gpu_vertex.h"
#include "engine/render/image.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGridFrames = 120;

struct Level {
    PrefsStore prefs;
    std::unique_ptr<World> world;
};

std::unique_ptr<Level> levelAtTheGrid(std::string& error) {
    auto level = std::make_unique<Level>();
    Prefs::setStore(&level->prefs);
    app::registerAll();
    level->world = std::make_unique<World>();
    app::setUpAudio(*level->world, /*silent=*/true);
    if (!app::setUpInput(*level->world, app::defaultContentDir(), error)) return nullptr;
    if (!app::setUpScenes(*level->world, app::defaultContentDir(), error)) return nullptr;
    if (!level->world->scenes().loadNow(1, &error)) return nullptr;
    level->world->runFrames(kGridFrames, kDt);
    return level;
}

// Bytes of vertices the GPU holds for the renderers that draw on their own.
size_t ownVertexBytes(World& world) {
    std::unordered_set<const Mesh*> meshes;
    size_t bytes = 0;
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>())
        if (const MeshAsset* m = r->mesh.get(); m && r->isActiveAndEnabled() && !r->inStaticBatch())
            if (meshes.insert(&m->mesh()).second)
                bytes += m->mesh().positions.size() * gpuVertexLayout(m->mesh()).vertexStride;
    return bytes;
}

void drawnFrame(benchmark::State& state, bool merged) {
    std::string error;
    auto level = levelAtTheGrid(error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    World& world = *level->world;
    auto off = OffscreenRenderer::create(1280, 720, RendererConfig{}, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiRenderBridge::install(world);
    RenderWorld& render = RenderWorld::of(world);
    render.attachRenderer(&off->renderer());
    render.setStaticBatching(merged);
    // Warm-up: uploads, merging, list growth.
    for (int i = 0; i < 3; ++i) render.render(world);
    for (auto _ : state) {
        render.render(world);
        // Reading the picture back waits for the GL work queued by the frame.
        Image img;
        benchmark::DoNotOptimize(off->readPixels(img));
    }
    const RenderStats& s = render.stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draws"] = s.shadowDrawCalls;
    state.counters["ui_draws"] = s.uiDrawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    const StaticBatch::Stats b = render.staticBatch().stats();
    state.counters["merged_renderers"] = b.members;
    state.counters["vertex_MB"] =
        static_cast<double>(ownVertexBytes(world) + b.mergedVertexBytes) / (1024.0 * 1024.0);
    render.attachRenderer(nullptr);
    Prefs::setStore(nullptr);
}

void BM_Level1GridFrameDrawn(benchmark::State& state) {
    state.SetLabel(state.range(0) ? "merged" : "own");
    drawnFrame(state, state.range(0) != 0);
}
BENCHMARK(BM_Level1GridFrameDrawn)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Merging the whole level from scratch, as the first drawn frame does it.
void BM_Level1MergeFromScratch(benchmark::State& state) {
    std::string error;
    auto level = levelAtTheGrid(error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Ref<MeshRenderer>> renderers;
    for (MeshRenderer* r : level->world->findObjectsOfType<MeshRenderer>())
        renderers.emplace_back(r);
    StaticBatch batch;
    for (auto _ : state) {
        batch.clear();
        batch.update(renderers, true);
    }
    const StaticBatch::Stats b = batch.stats();
    state.counters["merged_renderers"] = b.members;
    state.counters["parts"] = b.parts;
    state.counters["merged_vertex_MB"] =
        static_cast<double>(b.mergedVertexBytes) / (1024.0 * 1024.0);
    state.counters["source_vertex_MB"] =
        static_cast<double>(b.sourceVertexBytes) / (1024.0 * 1024.0);
    Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level1MergeFromScratch)->Unit(benchmark::kMillisecond);

void BM_Level1GridCullHeadless(benchmark::State& state) {
    std::string error;
    auto level = levelAtTheGrid(error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderWorld& render = RenderWorld::of(*level->world);
    for (auto _ : state) render.cull();
    state.counters["visible_renderers"] = render.visibleRenderers();
    Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level1GridCullHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
