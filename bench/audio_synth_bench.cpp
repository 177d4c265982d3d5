// Cost of registering the game's clip set at start-up (the clips are made
// on first use), of making all their samples, of making each one (what the
// first play of a clip costs), and of one audio frame with 64 playing sources on the null back-end,
// with heap allocations per frame counted (expected: zero).
//
//   build-release/bench/audio_synth_bench

#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/default_clips.h"
#include "engine/core/log.h"

namespace {

// Times the making of generated clips in three ways and one audio update under load. The clip
// cases step the seed on every iteration, so successive sets are made from different seeds. The
// set-making and audio-update cases also read the allocation counter just before and after their
// loops and report the mean. Cases with fixed names register themselves statically, while the
// per-clip ones are added by main at run time, one for each entry of the default clip list.
void BM_MakeDefaultClips(benchmark::State& state) {
    std::uint32_t seed = 1;
    const long long before = bench::allocations();
    for (auto _ : state) {
        auto clips = engine::makeDefaultClips(seed++);
        benchmark::DoNotOptimize(clips);
    }
    state.counters["allocations_per_set"] = static_cast<double>(bench::allocations() - before) /
                                            static_cast<double>(state.iterations());
}
BENCHMARK(BM_MakeDefaultClips)->Unit(benchmark::kMillisecond);

void BM_MakeAllDefaultClipSamples(benchmark::State& state) {
    std::uint32_t seed = 1;
    for (auto _ : state) {
        auto clips = engine::makeDefaultClips(seed++, engine::ClipMaking::Now);
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(BM_MakeAllDefaultClipSamples)->Unit(benchmark::kMillisecond);

void BM_MakeClip(benchmark::State& state, const std::string& name) {
    std::uint32_t seed = 1;
    for (auto _ : state) {
        // A fresh set each time, because a clip keeps its samples once made and a reused set would
        // time only a lookup. The result therefore includes registering the set.
        const auto clips = engine::makeDefaultClips(seed++);
        benchmark::DoNotOptimize(clips.at(name)->samples().data());
    }
}

void registerClipBenchmarks() {
    for (const engine::DefaultClipInfo& info : engine::defaultClipInfos())
        benchmark::RegisterBenchmark((std::string("BM_MakeClip/") + info.name).c_str(), BM_MakeClip,
                                     std::string(info.name))
            ->Unit(benchmark::kMillisecond);
}

void BM_UpdateNullBackend64Sources(benchmark::State& state) {
    engine::Log::setStderr(false);
    const auto clips = engine::makeDefaultClips(1);
    const auto engineClip = clips.at("engine");
    const auto impact = clips.at("impact_light");
    engine::AudioSystem audio(engine::AudioSettings{engine::AudioBackendKind::Null});
    std::vector<engine::SourceId> sources;
    for (int i = 0; i < 64; ++i) {
        const engine::SourceId id = audio.createSource();
        audio.setClip(id, engineClip);
        audio.setLoop(id, true);
        audio.setSpatialBlend(id, 1.0f);
        audio.play(id);
        sources.push_back(id);
    }
    // Warm up so every pooled slot has been touched once.
    for (int i = 0; i < 120; ++i) audio.update(1.0f / 60.0f);

    long long frames = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        const float t = static_cast<float>(frames) / 60.0f;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            // Pitch climbs from 1.0 to 1.998 over 500 frames, then drops back; at frame 499 source
            // 0 has 1.998 and source 1 is already at 1.0 again.
            audio.setPitch(sources[i], 1.0f + 0.002f * static_cast<float>((frames + i) % 500));
            audio.setPosition(sources[i], {static_cast<float>(i), 0.0f, t});
        }
        // The modulus matches the 64 sources made above: frames 0, 30, 60 and 90 pick sources 0,
        // 30, 60 and 26.
        if (frames % 30 == 0) audio.playOneShot(sources[frames % 64], impact, 0.5f);
        // The listener shares the sources' z, so everything moves while the distances between them
        // stay constant.
        audio.setListenerPosition({0.0f, 1.0f, t});
        audio.update(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocations_per_update"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UpdateNullBackend64Sources)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the run, or the per-clip cases would be missing from it and from filters.
    registerClipBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
