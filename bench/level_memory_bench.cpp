// What a loaded level holds in memory, per level (the first argument): the CPU
// arrays of the meshes its renderers use, and after one frame drawn
// offscreen at 1920 × 1080 (at the quality level of the second argument,
// High by default, and level 1 at every level) what the renderer holds in
// GL, split into vertex and index buffers, textures and render targets
// (with the shadow map), and the merged level geometry's part of the
// buffers. The GL figures are what a phone's GPU holds; Mesa's llvmpipe,
// which draws here, keeps a copy of each in RAM besides. Also the generated
// sound clips as made with a sound device (float samples). The time is one
// drawn frame, for reference. Target: a level within 150 MB resident.
// A third argument of 1 draws the scene into a texture, the targets a
// tiling GPU holds when it multisamples in tile memory (drawn here with one
// sample, as llvmpipe offers no more on that path).
// Run: build/bench/level_memory_bench

#include "common/game_setup.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/default_clips.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/image.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/quality_level.h"
#include "engine/render/render_world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGridFrames = 60;
constexpr double kMiB = 1024.0 * 1024.0;

size_t meshCpuBytes(World& world) {
    std::unordered_set<const Mesh*> seen;
    size_t bytes = 0;
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
        // Reading a mesh whose arrays were let go would make it again.
        const MeshAsset* a = r->mesh.get();
        if (!a || !a->meshMade() || a->arraysReleased() || !seen.insert(&a->mesh()).second)
            continue;
        const Mesh& m = a->mesh();
        bytes += m.cpuBytes();
    }
    return bytes;
}

void BM_LevelMemory(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    RendererConfig config;
    config.qualityIndex = static_cast<int>(state.range(1));
    const bool tiler = state.range(2) == 1;
    if (tiler) config.sceneTargets = SceneTargets::Texture;
    state.SetLabel(std::string(qualityLevel(config.qualityIndex).name) +
                   (tiler ? ", texture targets" : ""));
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    std::unique_ptr<World> world = app::loadLevelWorld(level, error);
    if (!world) {
        state.SkipWithError(error.c_str());
        Prefs::setStore(nullptr);
        return;
    }
    world->runFrames(kGridFrames, kDt);
    auto off = OffscreenRenderer::create(1920, 1080, config, error);
    if (!off) {
        state.SkipWithError(error.c_str());
        Prefs::setStore(nullptr);
        return;
    }
    UiRenderBridge::install(*world);
    RenderWorld& render = RenderWorld::of(*world);
    render.attachRenderer(&off->renderer());
    render.render(*world);
    for (auto _ : state) {
        render.render(*world);
        Image img;  // reading back waits for the frame's GL work
        benchmark::DoNotOptimize(off->readPixels(img));
    }
    const RenderStats& s = render.stats();
    const StaticBatch::Stats b = render.staticBatch().stats();
    state.counters["mesh_cpu_MB"] = static_cast<double>(meshCpuBytes(*world)) / kMiB;
    state.counters["gpu_MB"] = static_cast<double>(s.gpuBytes) / kMiB;
    state.counters["gpu_buffers_MB"] = static_cast<double>(s.gpuBufferBytes) / kMiB;
    state.counters["gpu_textures_MB"] = static_cast<double>(s.gpuTextureBytes) / kMiB;
    state.counters["gpu_targets_MB"] = static_cast<double>(s.gpuTargetBytes) / kMiB;
    state.counters["merged_MB"] =
        static_cast<double>(b.mergedVertexBytes + b.mergedIndexBytes) / kMiB;
    size_t clipBytes = 0;
    for (const auto& [name, clip] : makeDefaultClips())
        clipBytes += clip->sampleCount() * sizeof(float);
    state.counters["clips_MB"] = static_cast<double>(clipBytes) / kMiB;
    render.attachRenderer(nullptr);
    world.reset();
    Prefs::setStore(nullptr);
}
void levelsAndQualities(benchmark::internal::Benchmark* b) {
    for (int level = 1; level <= 10; ++level) b->Args({level, kDefaultQualityIndex, 0});
    for (int q = 0; q < static_cast<int>(qualityLevels().size()); ++q)
        if (q != kDefaultQualityIndex) b->Args({1, q, 0});
    for (int level = 1; level <= 10; ++level) b->Args({level, kDefaultQualityIndex, 1});
    b->Args({1, qualityIndex("Medium"), 1});
}
BENCHMARK(BM_LevelMemory)->Apply(levelsAndQualities)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
