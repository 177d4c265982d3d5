// Level 1's first frame with a sound device: the frame that starts the
// level's sources and uploads their clips. The generated clips are made on
// a worker from the moment the audio is installed, while the level loads, so
// this frame should find them made. OpenAL's wave writer stands in
// for a sound card (writing to /dev/null).
//
// The clips stay made for the rest of the process, so each case runs once
// per process; run it a few times for the spread:
//   build/bench/level1_audio_start_bench --benchmark_filter=StraightAfterLoad
//   build/bench/level1_audio_start_bench --benchmark_filter=ClipsWaitedFor
// StraightAfterLoad is the game's order (load, then the first frame at once);
// ClipsWaitedFor waits for the worker first, leaving the uploads alone. The
// time is the first frame's; load_ms is the load's (sources that play on
// creation upload there), wait_ms the wait for the worker.

#include "common/game_setup.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;

void firstFrame(benchmark::State& state, bool waitForClips) {
    PrefsStore prefs;
    Prefs::setStore(&prefs);
    static bool ran = false;
    for (auto _ : state) {
        if (ran) {
            state.SkipWithError("runs once per process: run without repetitions");
            break;
        }
        ran = true;
        app::registerAll();
        auto world = std::make_unique<World>();
        app::setUpAudio(*world, /*silent=*/false);
        AudioSystem& audio = AudioWorld::of(*world).system();
        std::string error;
        if (audio.silent()) {
            state.SkipWithError("no sound device (the OpenAL wave writer did not open)");
            break;
        }
        if (!app::setUpScenes(*world, app::defaultContentDir(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto loading = Clock::now();
        if (!world->scenes().loadNow(1, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto loaded = Clock::now();
        if (waitForClips) audio.finishMakingClips();
        const auto start = Clock::now();
        world->frame(kDt);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.counters["load_ms"] =
            std::chrono::duration<double, std::milli>(loaded - loading).count();
        state.counters["wait_ms"] =
            std::chrono::duration<double, std::milli>(start - loaded).count();
    }
    Prefs::setStore(nullptr);
}

void BM_Level1FirstFrameStraightAfterLoad(benchmark::State& state) {
    firstFrame(state, false);
}
BENCHMARK(BM_Level1FirstFrameStraightAfterLoad)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Level1FirstFrameClipsWaitedFor(benchmark::State& state) {
    firstFrame(state, true);
}
BENCHMARK(BM_Level1FirstFrameClipsWaitedFor)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// OpenAL reads its configuration when the device first opens.
void useWaveWriter() {
    const auto conf = std::filesystem::temp_directory_path() /
                      ("vandrel_audio_start_" + std::to_string(getpid()) + ".conf");
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nhrtf=false\n"
                        << "[wave]\nfile=/dev/null\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    useWaveWriter();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
