// Level 1's headless load, from the start of the scene's load to the end of
// its first frame, as `vandrel --headless --scene 1` does it (silent audio,
// no renderer). Cold is the first load in the process, every file read and
// every mesh recipe built; the warm loads after it find the content in
// memory. Also the two parts that used to dominate: the terrain recipe (the
// heights, by the road index and by measuring every leg) and making the
// music clip, which a silent load no longer does (nor any other generated
// clip, nor any mesh only drawing reads, such as the forest). Target:
// cold <= 0.15 s.
// Run: build/bench/level1_load_bench (the cold load happens once per process:
// run the program a few times for its spread, not with repetitions)

#include "common/game_setup.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/default_clips.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_recipe.h"
#include "engine/render/terrain_mesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

// Seconds from the start of the load to the end of the first frame.
double loadLevel1(std::string& error) {
    app::registerAll();  // the process's start, before any load (registers the clips)
    auto world = std::make_unique<World>();
    app::setUpAudio(*world, /*silent=*/true);
    if (!app::setUpScenes(*world, app::defaultContentDir(), error)) return -1;
    const auto start = std::chrono::steady_clock::now();
    if (!world->scenes().loadNow(1, &error)) return -1;
    world->frame(kDt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Level1LoadCold(benchmark::State& state) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    static bool first = true;
    for (auto _ : state) {
        if (!first) {
            state.SkipWithError("cold runs once per process: run without repetitions");
            break;
        }
        first = false;
        const double s = loadLevel1(error);
        if (s < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(s);
        for (const DefaultClipInfo& info : defaultClipInfos()) {
            const auto* clip = Resources::load<AudioClipAsset>(std::string("sounds/") + info.name);
            if (clip && clip->clip() && clip->clip()->samplesMade())
                state.SkipWithError("the silent load made a clip it never plays");
        }
        const auto* forest = Resources::load<MeshAsset>("meshes/level1/Forest");
        if (!forest || forest->meshMade())
            state.SkipWithError("the headless load made the forest, which only drawing reads");
    }
    Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level1LoadCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Level1LoadWarm(benchmark::State& state) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    std::string error;
    for (auto _ : state) {
        const double s = loadLevel1(error);
        if (s < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(s);
    }
    Prefs::setStore(nullptr);
}
BENCHMARK(BM_Level1LoadWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

// Level 1's terrain recipe as make_level1.py writes it, read from its mesh file.
bool level1Terrain(MeshRecipe& recipe, std::string& error) {
    app::registerAll();
    Resources::setContentRoot(app::defaultContentDir());
    const auto* asset =
        dynamic_cast<const MeshAsset*>(Resources::loadAsset("meshes/level1/Terrain", error));
    if (!asset) return false;
    recipe = asset->recipe;
    return true;
}

void BM_Level1TerrainHeights(benchmark::State& state, bool indexed) {
    MeshRecipe recipe;
    std::string error;
    if (!level1Terrain(recipe, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Mesh mesh;
        Heightmap heights;
        if (indexed) {
            recipe.build(mesh, heights);
        } else {
            heights = Heightmap::fromFunction(
                static_cast<int>(recipe.cells.x), static_cast<int>(recipe.cells.y), recipe.cellSize,
                recipe.origin, [&](float x, float z) { return recipe.terrainHeight(x, z); });
        }
        benchmark::DoNotOptimize(heights.heights.data());
    }
}
BENCHMARK_CAPTURE(BM_Level1TerrainHeights, whole_recipe_indexed, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Level1TerrainHeights, heights_only_every_leg, false)
    ->Unit(benchmark::kMillisecond);

void BM_MusicClip(benchmark::State& state) {
    for (auto _ : state) {
        auto clip = synth::musicLoop(1).deferred();
        benchmark::DoNotOptimize(clip->samples().data());
    }
}
BENCHMARK(BM_MusicClip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
